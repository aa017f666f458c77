#include "support/EverythingRead.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tandril;
using test::ScratchRepository;

namespace {

QString globalConfiguration() {
    return test::sealedHome() + u"/.gitconfig"_s;
}

// Two commits whose second one touches what the settings bend: a message that is not ASCII and a signature
// (which gpg cannot check), hunks four lines apart in a file with blank lines, a rename, a name that is
// not ASCII, lines that other diff algorithms and no indent heuristic pair otherwise, and a submodule; a
// branch on the first commit to compare with, and a change and an untracked file in the working copy.
std::unique_ptr<ScratchRepository> makeFixture() {
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::git);
    const auto git = [&](const QStringList& arguments) { return repository->git(arguments); };
    QByteArray lines;
    for (int line = 1; line <= 20; ++line)
        lines += line % 5 == 4 ? QByteArray("\n") : "line" + QByteArray::number(line) + '\n';
    repository->write(u"a.txt"_s, lines);
    repository->write(u"\u00e9.txt"_s, "x\n");
    repository->write(u"old.txt"_s, "old content here\nmore\nstuff\n");
    repository->write(u"indent.txt"_s, "b\n}\n\n}\nc\nc\n}\n");
    QDir(repository->path()).mkdir(u"sub"_s);
    git({u"add"_s, u"-A"_s});
    git({u"update-index"_s, u"--add"_s, u"--cacheinfo"_s,
         u"160000,1111111111111111111111111111111111111111,sub"_s});
    git({u"commit"_s, u"--quiet"_s, u"-m"_s, u"First"_s});
    git({u"branch"_s, u"topic"_s});

    lines.replace("line2\n", "LINE2\n").replace("line12\n", "LINE12\n");
    repository->write(u"a.txt"_s, lines);
    repository->write(u"\u00e9.txt"_s, "y\n");
    git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
    repository->write(u"indent.txt"_s, "b\n}\nc\n\nc\n");
    git({u"add"_s, u"-A"_s});
    git({u"update-index"_s, u"--cacheinfo"_s, u"160000,2222222222222222222222222222222222222222,sub"_s});
    git({u"commit"_s, u"--quiet"_s, u"-m"_s, u"Zweite \u00c4nderung: \u00fcn\u00efc\u00f6d\u00e9"_s});
    // The same commit signed: its header carries a signature block that gpg is asked to check.
    QByteArray commit = git({u"cat-file"_s, u"commit"_s, u"HEAD"_s});
    const qsizetype headerEnd = commit.indexOf("\n\n");
    commit.insert(headerEnd + 1, "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n"
                                 " -----END PGP SIGNATURE-----\n");
    const QString signedNode =
        QString::fromUtf8(test::runTool(u"git"_s,
                                        {u"hash-object"_s, u"-t"_s, u"commit"_s, u"-w"_s, u"--stdin"_s},
                                        repository->path(), commit))
            .trimmed();
    git({u"update-ref"_s, u"refs/heads/main"_s, signedNode});

    repository->write(u"a.txt"_s, lines.replace("line7\n", "LINE7\n"));
    repository->write(u"untracked.txt"_s, "new\n");
    return repository;
}

} // namespace

class GitUserSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchRepository> repository;
    QStringList plain;

private Q_SLOTS:
    void initTestCase() {
        test::sealEnvironment();
        const QString home = test::sealedHome();
        test::writeFile(home + u"/order"_s, "new.txt\nsub\n");
        test::writeFile(home + u"/attributes"_s, "*.txt diff=shout\n");
        test::writeFile(home + u"/external-diff"_s, "#!/bin/sh\necho external\n");
        QFile::setPermissions(home + u"/external-diff"_s, QFile::ReadOwner | QFile::ExeOwner);
        repository = makeFixture();
        plain = test::readEverything(repository->repository(), u"topic"_s);
        QVERIFY(plain.contains(u"changed new.txt M"_s));
    }

    // Each setting in the user's global configuration: what the application reads equals what it reads
    // with none.
    void readsAsWithoutSettings_data() {
        QTest::addColumn<QByteArray>("settings");
        const QByteArray home = test::sealedHome().toUtf8();
        QTest::newRow("log.showSignature") << QByteArray("[log]\n\tshowSignature = true\n");
        QTest::newRow("i18n.logOutputEncoding") << QByteArray("[i18n]\n\tlogOutputEncoding = ISO-8859-1\n");
        QTest::newRow("i18n.commitEncoding") << QByteArray("[i18n]\n\tcommitEncoding = ISO-8859-1\n");
        QTest::newRow("log.showRoot") << QByteArray("[log]\n\tshowRoot = false\n");
        QTest::newRow("core.quotePath") << QByteArray("[core]\n\tquotePath = false\n");
        QTest::newRow("diff.renames") << QByteArray("[diff]\n\trenames = false\n");
        QTest::newRow("diff.orderFile") << "[diff]\n\torderFile = " + home + "/order\n";
        QTest::newRow("diff.noprefix") << QByteArray("[diff]\n\tnoprefix = true\n");
        QTest::newRow("diff.mnemonicPrefix") << QByteArray("[diff]\n\tmnemonicPrefix = true\n");
        QTest::newRow("diff.srcPrefix, diff.dstPrefix")
            << QByteArray("[diff]\n\tsrcPrefix = SOURCE/\n\tdstPrefix = DESTINATION/\n");
        QTest::newRow("diff.context") << QByteArray("[diff]\n\tcontext = 1\n");
        QTest::newRow("diff.interHunkContext") << QByteArray("[diff]\n\tinterHunkContext = 10\n");
        QTest::newRow("diff.suppressBlankEmpty") << QByteArray("[diff]\n\tsuppressBlankEmpty = true\n");
        QTest::newRow("diff.algorithm") << QByteArray("[diff]\n\talgorithm = histogram\n");
        QTest::newRow("diff.indentHeuristic") << QByteArray("[diff]\n\tindentHeuristic = false\n");
        QTest::newRow("diff.submodule") << QByteArray("[diff]\n\tsubmodule = log\n");
        QTest::newRow("core.abbrev") << QByteArray("[core]\n\tabbrev = 12\n");
        QTest::newRow("textconv") << "[core]\n\tattributesFile = " + home +
                                         "/attributes\n[diff \"shout\"]\n\ttextconv = sed s/^/!/\n";
        // Beaten by the commands' own options already; kept here so that they stay beaten.
        QTest::newRow("diff.external") << "[diff]\n\texternal = " + home + "/external-diff\n";
        QTest::newRow("color") << QByteArray("[color]\n\tui = always\n\tdiff = always\n\tstatus = always\n");
        QTest::newRow("log formats") << QByteArray(
            "[format]\n\tpretty = oneline\n[log]\n\tabbrevCommit = true\n\tdate = iso\n"
            "\tdecorate = full\n\tfollow = true\n");
        QTest::newRow("status") << QByteArray(
            "[status]\n\tshowUntrackedFiles = no\n\trenames = copies\n\tbranch = true\n"
            "\trelativePaths = false\n\tshort = true\n\tshowStash = true\n");
    }

    void readsAsWithoutSettings() {
        QFETCH(QByteArray, settings);
        const test::GlobalSettings global(globalConfiguration(), settings);
        QCOMPARE(test::readEverything(repository->repository(), u"topic"_s), plain);
    }
};

QTEST_GUILESS_MAIN(GitUserSettingsTest)
#include "tst_GitUserSettings.moc"
