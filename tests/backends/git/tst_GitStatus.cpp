#include "backends/git/GitBackend.h"

#include "support/ScratchRepository.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tandril;
using test::ScratchRepository;

namespace {

// Each record ended by a NUL byte, as git prints them.
QByteArray records(std::initializer_list<const char*> texts) {
    QByteArray data;
    for (const char* text : texts)
        data.append(text).append('\0');
    return data;
}

// "path state-letter" per file, so that a failing comparison reads as the listing it came from.
QStringList describe(const QList<WorkingFile>& files) {
    QStringList lines;
    for (const WorkingFile& file : files)
        lines.append(file.path + QLatin1Char(' ') + rawValue(file.state));
    return lines;
}

} // namespace

class GitStatusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    void parsesRecords_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        // The paths whose first letter says the index differs from HEAD, unmerged ones aside.
        QTest::addColumn<QStringList>("staged");

        QTest::newRow("empty") << QByteArray() << QStringList() << QStringList();
        QTest::newRow("three records in path order")
            << records({" M a.txt", "?? b/c.txt", "A  d.txt"})
            << QStringList{"a.txt M", "b/c.txt ?", "d.txt A"} << QStringList{"d.txt"};
        QTest::newRow("unmerged pairs")
            << records({"DD a", "AU b", "UD c", "UA d", "DU e", "AA f", "UU g"})
            << QStringList{"a U", "b U", "c U", "d U", "e U", "f U", "g U"} << QStringList();
        QTest::newRow("deleted before added")
            << records({" D a", "D  b", "MD c", "AD d", "RD e", "f.txt"})
            << QStringList{"a R", "b R", "c R", "d R", "e R"} << QStringList{"b", "c", "d", "e"};
        QTest::newRow("added") << records({"A  a", "AM b", " A c"}) << QStringList{"a A", "b A", "c A"}
                               << QStringList{"a", "b"};
        QTest::newRow("everything else is modified")
            << records({" M a", "M  b", "MM c", " T d", "T  e", "!! f"})
            << QStringList{"a M", "b M", "c M", "d M", "e M", "f M"} << QStringList{"b", "c", "e"};
        // The record after a rename or copy is its source; it is skipped unread.
        QTest::newRow("rename and copy sources skipped")
            << records({"R  new.txt", "old.txt", "RM n2", "o2", "C  c1", "s1", " R y1", "z1", " C y2", "z2",
                        " M tail"})
            << QStringList{"c1 M", "n2 M", "new.txt M", "tail M", "y1 M", "y2 M"}
            << QStringList{"c1", "n2", "new.txt"};
        QTest::newRow("spaces and a tab stay in the path")
            << records({" M  lead and trail ", "?? tab\there"})
            << QStringList{" lead and trail  M", "tab\there ?"} << QStringList();
        QTest::newRow("non-ASCII path")
            << records({"?? caf\xc3\xa9/\xe2\x82\xac.txt"})
            << QStringList{QString::fromUtf8("caf\xc3\xa9/\xe2\x82\xac.txt ?")} << QStringList();
        QTest::newRow("short and non-UTF-8 records dropped")
            << records({" M", "?? ", " M x", "?? bad\xff"}) << QStringList{"x M"} << QStringList();
        QTest::newRow("no trailing NUL")
            << QByteArray("M  last") << QStringList{"last M"} << QStringList{"last"};
        QTest::newRow("finder order")
            << records({" M file10.txt", " M File2.txt", " M file1.txt"})
            << QStringList{"file1.txt M", "File2.txt M", "file10.txt M"} << QStringList();
    }

    void parsesRecords() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, staged);
        QSet<QString> stagedPaths;
        QCOMPARE(describe(GitBackend::parseStatus(data, &stagedPaths)), expected);
        QStringList sorted = stagedPaths.values();
        sorted.sort();
        QCOMPARE(sorted, staged);
    }

    // A staged rename lists as its removed source and its added target, so that committing or
    // discarding the listed files covers both sides.
    void stagedRenameListsBothPaths() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("old name.txt"), "content\n");
        repository.write(QStringLiteral("kept.txt"), "kept\n");
        repository.commitAll(QStringLiteral("first"));
        repository.git(
            {QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("new name.txt")});
        repository.write(QStringLiteral("kept.txt"), "changed\n");
        repository.write(QStringLiteral("sub/untracked.txt"), "new\n");

        const CommandOutput output = GitBackend::run(GitBackend::statusArguments(), repository.path());
        QCOMPARE(describe(GitBackend::parseStatus(output.stdout)),
                 (QStringList{"kept.txt M", "new name.txt A", "old name.txt R", "sub/untracked.txt ?"}));
    }

    void rootFromSubFolder() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a/b/file.txt"), "x\n");
        QCOMPARE(GitBackend::repositoryRoot(repository.filePath(QStringLiteral("a/b"))), repository.path());
        QCOMPARE(GitBackend::repositoryRoot(repository.filePath(QStringLiteral("a/b/../."))),
                 repository.path());
    }

    void rootOutsideRepositoryIsCommandFailure() {
        QTemporaryDir folder;
        try {
            GitBackend::repositoryRoot(folder.path());
            QFAIL("no failure");
        } catch (const GitFailure& failure) {
            QCOMPARE(failure.failureCase(), GitFailure::Case::command);
            QCOMPARE(failure.code(), 128);
            QCOMPARE(failure.args(), (QStringList{"rev-parse", "--show-toplevel"}));
        }
    }
};

QTEST_GUILESS_MAIN(GitStatusTest)
#include "tst_GitStatus.moc"
