/*
 * Checks how MercurialBackend turns raw status bytes into WorkingFile lists, picks the unresolved
 * paths out of a second listing, and marks those paths in an existing list. The parsers get
 * literal bytes, so no repository is set up. Expected file lists are written as short descriptions
 * that files() expands.
 */
#include "backends/mercurial/MercurialBackend.h"

#include <QTest>

using namespace tandril;

namespace {

// "M a.txt|? b.txt" style: records separated by "|", each one a letter and a path.
QList<WorkingFile> files(const QString& description) {
    QList<WorkingFile> result;
    // Splitting an empty string gives one empty record, not none, and the lookup of its missing
    // letter would then be dereferenced below.
    if (description.isEmpty())
        return result;
    // mid(2) drops the letter and one space, so "M  lead" yields the path " lead". The lookup is
    // dereferenced unchecked, so a description may use only letters that FileState knows.
    for (const QString& record : description.split(QLatin1Char('|')))
        result.append({record.mid(2), *fromRawValue<FileState>(record.left(1))});
    return result;
}

} // namespace

class MercurialStatusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesStatusRecords_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << QByteArray() << QString();
        // The length is explicit because a QByteArray built from a bare literal ends at its first
        // NUL: two records of seven bytes, each with a NUL, make 16.
        QTest::newRow("modified and untracked, in path order")
            << QByteArray("? b.txt\0M a.txt\0", 16) << QStringLiteral("M a.txt|? b.txt");
        QTest::newRow("every letter") << QByteArray("M m\0A a\0R r\0! x\0? u\0I i\0C c\0U z\0", 32)
                                      << QStringLiteral("A a|C c|I i|M m|R r|? u|! x|U z");
        QTest::newRow("last record without NUL") << QByteArray("M a\0A b", 7) << QStringLiteral("M a|A b");
        QTest::newRow("empty pieces between NULs") << QByteArray("\0\0M a\0\0", 7) << QStringLiteral("M a");
        QTest::newRow("two-byte record dropped") << QByteArray("M \0A b\0", 7) << QStringLiteral("A b");
        QTest::newRow("unknown and lower-case letters dropped")
            << QByteArray("X a\0m b\0M c\0", 12) << QStringLiteral("M c");
        QTest::newRow("spaces in paths kept")
            << QByteArray("M  lead and trail \0", 19) << QStringLiteral("M  lead and trail ");
        QTest::newRow("tab and line feed in a path")
            << QByteArray("A a\tb\nc\0", 8) << QStringLiteral("A a\tb\nc");
        QTest::newRow("non-ASCII path")
            << QByteArray("M caf\xc3\xa9.txt\0", 12) << QStringLiteral("M caf\u00e9.txt");
        QTest::newRow("invalid UTF-8 record dropped")
            << QByteArray("M bad\xff\0M good\0", 14) << QStringLiteral("M good");
        // The mark's bytes CC 81 follow the M directly, so the letter is no longer a plain M. In
        // the next row they follow the space and belong to the path.
        QTest::newRow("letter fused with a combining mark dropped")
            << QByteArray("M\xcc\x81 a\0A b\0", 10) << QStringLiteral("A b");
        QTest::newRow("path beginning with a combining mark keeps it")
            << QByteArray("M \xcc\x81x\0", 6) << QStringLiteral("M \u0301x");
        QTest::newRow("Finder order: numbers by value, case ignored")
            << QByteArray("M file10.txt\0M File2.txt\0M file1.txt\0", 38)
            << QStringLiteral("M file1.txt|M File2.txt|M file10.txt");
    }

    void parsesStatusRecords() {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        QCOMPARE(MercurialBackend::parseStatus(data), files(expected));
    }

    void parsesUnresolvedPaths_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("unresolved and resolved")
            << QByteArray("U a.txt\nR b.txt\nU dir/c d.txt\n") << QStringList{"a.txt", "dir/c d.txt"};
        QTest::newRow("non-ASCII paths")
            << QByteArray("U caf\xc3\xa9\nU \xcc\x81x\n") << QStringList{"caf\u00e9", "\u0301x"};
        // The set must hold one empty string, unlike the empty set expected for ignored lines.
        QTest::newRow("U alone is the empty path") << QByteArray("U\n") << QStringList{""};
        QTest::newRow("empty lines and no final newline")
            << QByteArray("\n\nU a\n\nU b") << QStringList{"a", "b"};
        // A line feed right after a carriage return does not end the line, so both records come
        // back as one path.
        QTest::newRow("CR LF stays inside the line") << QByteArray("U a\r\nU b\n") << QStringList{"a\r\nU b"};
        QTest::newRow("lower-case u ignored") << QByteArray("u a\n") << QStringList{};
        QTest::newRow("invalid UTF-8 counts as empty") << QByteArray("U a\xff\n") << QStringList{};
    }

    void parsesUnresolvedPaths() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QCOMPARE(MercurialBackend::parseUnresolved(data), QSet<QString>(expected.begin(), expected.end()));
    }

    void marksUnresolvedFilesInPlace() {
        const QList<WorkingFile> marked = MercurialBackend::markUnresolved(
            files(QStringLiteral("M a.txt|? b.txt|A c.txt")),
            {QStringLiteral("c.txt"), QStringLiteral("a.txt"), QStringLiteral("not-listed.txt")});
        // Only paths both listed and named change their letter: b.txt keeps its "?", the order
        // stays, and not-listed.txt adds no entry.
        QCOMPARE(marked, files(QStringLiteral("U a.txt|? b.txt|U c.txt")));
    }
};

QTEST_GUILESS_MAIN(MercurialStatusTest)
#include "tst_MercurialStatus.moc"
