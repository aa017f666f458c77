/*
 * Pins three text helpers: listingLines() cuts text at line feeds and drops empty lines,
 * parseDecimalNumber() accepts a text only if all of it is a finite decimal number, and
 * parseUnixTime() turns seconds into a UTC time or no value.
 */
#include "model/Text.h"

#include <QTest>

using namespace tandril;

class TextListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutsListingLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("empty lines dropped") << "\na\n\nb\n" << QStringList{"a", "b"};
        QTest::newRow("nothing trimmed") << " a \t\n" << QStringList{" a \t"};
        // The line feed of a CRLF pair is not a cut, so "a\r\nb" stays whole and only the lone
        // line feed before "c" separates.
        QTest::newRow("CRLF is one character") << "a\r\nb\nc" << QStringList{"a\r\nb", "c"};
        // The first line feed belongs to the pair and stays in the line; the second one cuts.
        QTest::newRow("line feed after a CRLF") << "a\r\n\nb" << QStringList{"a\r\n", "b"};
        QTest::newRow("lone carriage return") << "a\rb\r" << QStringList{"a\rb\r"};
    }

    void cutsListingLines() {
        QFETCH(QString, text);
        QTEST(listingLines(text), "lines");
    }

    void parsesWholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("value");

        QTest::newRow("integer") << "1767323045" << true << 1767323045.0;
        QTest::newRow("signed fraction") << "-2.5" << true << -2.5;
        QTest::newRow("plus and exponent") << "+1e3" << true << 1000.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        // From here on the value column is only filler: parsesWholeNumbers() compares it only for
        // rows that parse.
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("leading space") << " 1" << false << 0.0;
        QTest::newRow("trailing newline") << "1\n" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("bare exponent") << "1e" << false << 0.0;
        QTest::newRow("comma decimal") << "1,5" << false << 0.0;
        // The C function strtod() accepts this text, "nan" and hexadecimal, so a parser built on
        // it has to exclude them itself.
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
    }

    void parsesWholeNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        const std::optional<double> number = parseDecimalNumber(text);
        QCOMPARE(number.has_value(), parses);
        if (parses)
            QTEST(*number, "value");
    }

    void unixTimeBeyondDateRangeIsNoTime() {
        // The text is a valid double, but as a count of milliseconds it does not fit 64 bits, so
        // the result is no value. A fraction survives: 0.25 seconds become 250 milliseconds.
        QCOMPARE(parseUnixTime(u"1e300"), std::nullopt);
        QCOMPARE(parseUnixTime(u"0.25"), QDateTime::fromMSecsSinceEpoch(250, Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(TextListingTest)
#include "tst_TextListing.moc"
