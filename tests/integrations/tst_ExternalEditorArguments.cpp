/*
 * Runs the argument-text parser and its validator through tables of named rows, each pairing an
 * input text with the outcome it must give. Parsing yields either a token list or a thrown
 * ParseError, so a row carries both the tokens and an optional error case. Validation yields an
 * optional message, where an empty optional means the text is accepted. Qt Test calls a data
 * function first, then runs the slot of the same name once per row.
 */
#include "integrations/ExternalEditorArguments.h"

#include <QTest>

using namespace tandril;
using ExternalEditorArguments::ParseError;

Q_DECLARE_METATYPE(std::optional<ParseError::Case>)

class ExternalEditorArgumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<std::optional<ParseError::Case>>("error");
        // An empty optional marks a row that must parse; a row that must fail carries an empty
        // token list, which is then never compared.
        const std::optional<ParseError::Case> none;
        QTest::newRow("empty") << "" << QStringList{} << none;
        QTest::newRow("white space only") << " \t\r\n " << QStringList{} << none;
        QTest::newRow("words") << "  --wait   %TARGET_PATH% " << QStringList{"--wait", "%TARGET_PATH%"}
                               << none;
        QTest::newRow("empty quotes") << "a \"\" b" << QStringList{"a", "", "b"} << none;
        QTest::newRow("pieces join") << "--goto=\"%TARGET_PATH%\":'1'"
                                     << QStringList{"--goto=%TARGET_PATH%:1"} << none;
        QTest::newRow("other quote inside")
            << "'say \"hi\"' \"it's\"" << QStringList{"say \"hi\"", "it's"} << none;
        QTest::newRow("backslash in single quotes") << "'a\\b'" << QStringList{"a\\b"} << none;
        QTest::newRow("escaped space") << "a\\ b" << QStringList{"a b"} << none;
        QTest::newRow("escaped quote in double quotes") << "\"a\\\"b\"" << QStringList{"a\"b"} << none;
        QTest::newRow("escaped backslash") << "a\\\\" << QStringList{"a\\"} << none;
        // The adjacent literals form two characters, a backslash and a quote, with nothing before
        // them; the token is the quote alone.
        QTest::newRow("escape alone starts a token") << "\\"
                                                        "\""
                                                     << QStringList{"\""} << none;
        QTest::newRow("CR LF is one white-space character") << "a\r\nb" << QStringList{"a", "b"} << none;
        // The escape covers CR and LF together; taking CR alone would leave LF as a separator and
        // split the text into two tokens.
        QTest::newRow("escaped CR LF stays whole") << "a\\\r\nb" << QStringList{"a\r\nb"} << none;
        QTest::newRow("no-break space separates")
            << QString::fromUtf8("a\u00A0b") << QStringList{"a", "b"} << none;
        // U+0301 merges with the quote into one cluster that is not a quote character, so nothing
        // is opened and the space still separates.
        QTest::newRow("quote with combining mark is a letter")
            << QString::fromUtf8("\"\u0301x y") << QStringList{QString::fromUtf8("\"\u0301x"), "y"} << none;
        QTest::newRow("escape takes a whole cluster")
            << QString::fromUtf8("\\e\u0301f") << QStringList{QString::fromUtf8("e\u0301f")} << none;
        QTest::newRow("trailing escape")
            << "a \\" << QStringList{} << std::optional(ParseError::Case::trailingEscape);
        // Both errors fit this text, an open quote and a dangling backslash; the trailing escape
        // takes precedence.
        QTest::newRow("escape inside open double quote")
            << "\"abc\\" << QStringList{} << std::optional(ParseError::Case::trailingEscape);
        // A backslash is literal between single quotes, so only the missing quote is left to
        // report.
        QTest::newRow("backslash inside open single quote")
            << "'abc\\" << QStringList{} << std::optional(ParseError::Case::unterminatedQuote);
        QTest::newRow("unterminated double quote") << "--file \"%TARGET_PATH%" << QStringList{}
                                                   << std::optional(ParseError::Case::unterminatedQuote);
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QFETCH(std::optional<ParseError::Case>, error);
        try {
            const QStringList parsed = ExternalEditorArguments::parse(text);
            QVERIFY2(!error, "expected a parse error");
            QCOMPARE(parsed, tokens);
        } catch (const ParseError& failure) {
            // A failed check returns from the slot, so the optional is known to hold a value when
            // it is dereferenced below.
            QVERIFY2(error, qPrintable(failure.description()));
            QCOMPARE(failure.errorCase(), *error);
        }
    }

    void validationMessage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("message");
        const std::optional<QString> valid;
        const std::optional<QString> missing(QStringLiteral("Arguments must include %TARGET_PATH%."));
        QTest::newRow("placeholder") << "%TARGET_PATH%" << valid;
        QTest::newRow("placeholder inside a token") << "--file=%TARGET_PATH%:1" << valid;
        QTest::newRow("empty") << "" << missing;
        QTest::newRow("white space") << "   " << missing;
        QTest::newRow("no placeholder") << "--wait" << missing;
        // The check looks at parsed tokens, not at the raw text: the empty quotes vanish and the
        // pieces join to %TARGET_PATH%.
        QTest::newRow("placeholder split by quotes") << "%TARGET_\"\"PATH%" << valid;
        QTest::newRow("placeholder broken by escape") << "%TARGET\\ PATH%" << missing;
        QTest::newRow("unterminated quote")
            << "\"%TARGET_PATH%"
            << std::optional<QString>(QStringLiteral("The arguments contain an unterminated quote."));
        QTest::newRow("incomplete escape")
            << "%TARGET_PATH% \\"
            << std::optional<QString>(QStringLiteral("The arguments end with an incomplete escape."));
    }

    void validationMessage() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(ExternalEditorArguments::validationMessage(text), message);
    }
};

QTEST_GUILESS_MAIN(ExternalEditorArgumentsTest)
#include "tst_ExternalEditorArguments.moc"
