#include "backends/RepositoryTools.h"
#include "model/Failures.h"
#include "support/FailureText.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tandril;
using tandril::test::failureText;
using tandril::test::ScratchRepository;

namespace {

QString kindName(RepositoryKind kind) {
    return kind == RepositoryKind::git ? "git" : "mercurial";
}

void addBothKinds() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::newRow("git") << RepositoryKind::git;
    QTest::newRow("mercurial") << RepositoryKind::mercurial;
}

} // namespace

class RepositoryToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detectNested() {
        ScratchRepository outer(RepositoryKind::git);
        const QString inner = outer.filePath("vendor/lib");
        QVERIFY(QDir().mkpath(inner + "/src"));
        test::runTool("hg", {"init"}, inner);

        const Repository deep = RepositoryTools::detectRepository(inner + "/src");
        QCOMPARE(deep.path, inner);
        QCOMPARE(kindName(deep.kind), QString("mercurial"));

        const Repository top = RepositoryTools::detectRepository(outer.filePath("vendor"));
        QCOMPARE(top.path, outer.path());
        QCOMPARE(kindName(top.kind), QString("git"));
    }

    void detectSameRootPrefersGit() {
        ScratchRepository repository(RepositoryKind::git);
        repository.hg({"init"});
        QCOMPARE(kindName(RepositoryTools::detectRepository(repository.path()).kind), QString("git"));
    }

    void detectOutsideAnyRepository() {
        ScratchRepository folder(RepositoryKind::git, false);
        QCOMPARE(failureText<RepositoryFailure>([&] { RepositoryTools::detectRepository(folder.path()); }),
                 folder.path() + " is not a Mercurial or Git repository.");
    }

    // A relative path is appended, never resolved: ":" would otherwise name a Qt resource and "/" the
    // file system's root.
    void filePath_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "/work/repo"
                               << "src/a b.txt"
                               << "/work/repo/src/a b.txt";
        QTest::newRow("resource-like") << "/work/repo"
                                       << ":icons/a.png"
                                       << "/work/repo/:icons/a.png";
        QTest::newRow("absolute-like") << "/work/repo"
                                       << "/etc/passwd"
                                       << "/work/repo//etc/passwd";
        QTest::newRow("root folder") << "/"
                                     << "a.txt"
                                     << "/a.txt";
    }
    void filePath() {
        QFETCH(QString, root);
        QFETCH(QString, relative);
        QFETCH(QString, joined);
        QCOMPARE(RepositoryTools::filePath(root, relative), joined);
    }

    void create_data() { addBothKinds(); }
    void create() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository parent(kind, false);
        const QString path = parent.filePath("new/nested");

        const Repository created = RepositoryTools::createRepository(kind, path);

        QCOMPARE(created.path, path);
        QCOMPARE(created.kind, kind);
        QCOMPARE(RepositoryTools::detectRepository(path), created);
    }

    void addFiles_data() { addBothKinds(); }
    void addFiles() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        repository.write("-a.txt", "one\n");
        repository.write("b c.txt", "two\n");
        repository.write("glob:*.txt", "pattern\n");
        repository.write("left.txt", "three\n");
        RepositoryTools::addFiles({}, "/no/such/folder", kind);

        // A name that reads as a pattern adds that one file, never left.txt.
        RepositoryTools::addFiles({"-a.txt", "b c.txt", "glob:*.txt"}, repository.path(), kind);

        const QString status =
            QString::fromUtf8(kind == RepositoryKind::git ? repository.git({"status", "--porcelain=v1"})
                                                          : repository.hg({"status"}));
        QCOMPARE(status.split('\n', Qt::SkipEmptyParts),
                 kind == RepositoryKind::git
                     ? QStringList({"A  -a.txt", "A  \"b c.txt\"", "A  glob:*.txt", "?? left.txt"})
                     : QStringList({"A -a.txt", "A b c.txt", "A glob:*.txt", "? left.txt"}));
    }

    void ignorePattern_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const auto hg = RepositoryKind::mercurial;
        QTest::newRow("hg folder from the root")
            << hg << "/build/" << QByteArray() << QByteArray("syntax: glob\nbuild/**\n");
        QTest::newRow("hg folder") << hg << "logs/" << QByteArray() << QByteArray("syntax: glob\nlogs/**\n");
        QTest::newRow("hg file from the root")
            << hg << "/a.txt" << QByteArray() << QByteArray("syntax: glob\na.txt\n");
        QTest::newRow("hg extension") << hg << "*.o" << QByteArray("syntax: glob\nbuild/**\n")
                                      << QByteArray("syntax: glob\nbuild/**\nsyntax: glob\n*.o\n");
        QTest::newRow("hg already present") << hg << "/build/" << QByteArray("syntax: glob\nbuild/**\n")
                                            << QByteArray("syntax: glob\nbuild/**\n");
        QTest::newRow("git unchanged")
            << RepositoryKind::git << "/build/" << QByteArray() << QByteArray("/build/\n");
        QTest::newRow("no final newline")
            << RepositoryKind::git << "*.o" << QByteArray("first") << QByteArray("first\n*.o\n");
        QTest::newRow("present in a CRLF file")
            << RepositoryKind::git << "*.o" << QByteArray("a\r\n*.o\r\n") << QByteArray("a\r\n*.o\r\n");
        QTest::newRow("present only with other case")
            << RepositoryKind::git << "*.o" << QByteArray("*.O\n") << QByteArray("*.O\n*.o\n");
        QTest::newRow("present only with spaces")
            << RepositoryKind::git << "*.o" << QByteArray(" *.o\n") << QByteArray(" *.o\n*.o\n");
    }
    void ignorePattern() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, pattern);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        ScratchRepository repository(kind);
        const QString file = kind == RepositoryKind::git ? ".gitignore" : ".hgignore";
        if (!before.isNull())
            repository.write(file, before);

        RepositoryTools::addIgnorePattern(pattern, repository.path(), kind);

        QCOMPARE(repository.read(file), after);
    }

    void ignoredByTheTool_data() { addBothKinds(); }
    void ignoredByTheTool() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        repository.write("build/out.o", "x");
        repository.write("kept.txt", "x");
        RepositoryTools::addIgnorePattern("/build/", repository.path(), kind);

        const QString status = QString::fromUtf8(repository.tool({"status"}));
        QVERIFY2(!status.contains("out.o") && status.contains("kept.txt"), qPrintable(status));
    }

    void ignorePatternWithLineBreakRefused_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("line feed") << "name\n!important";
        QTest::newRow("carriage return") << "name\r*";
        QTest::newRow("paragraph separator") << QString("name") + QChar(0x2029) + "*";
    }
    void ignorePatternWithLineBreakRefused() {
        QFETCH(QString, pattern);
        ScratchRepository repository(RepositoryKind::git);
        QCOMPARE(
            failureText<GitFailure>(
                [&] { RepositoryTools::addIgnorePattern(pattern, repository.path(), RepositoryKind::git); }),
            QString("Git returned data that could not be read: an ignore pattern cannot hold a line break"));
        QVERIFY(!QFileInfo::exists(repository.filePath(".gitignore")));
    }

    void unreadableIgnoreFileKept() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const QByteArray latin1("caf\xe9\n");
        repository.write(".hgignore", latin1);
        const QString failure = failureText<PlatformError>(
            [&] { RepositoryTools::addIgnorePattern("*.o", repository.path(), RepositoryKind::mercurial); });
        QVERIFY2(failure.contains("not UTF-8"), qPrintable(failure));
        QCOMPARE(repository.read(".hgignore"), latin1);
    }

    // A cloned repository can hold its ignore file as a link to any file of the user's, or as a FIFO
    // that would block the read; neither is read or written.
    void ignoreFileThatIsNoRegularFileKept_data() { addBothKinds(); }
    void ignoreFileThatIsNoRegularFileKept() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        const QString name = kind == RepositoryKind::git ? ".gitignore" : ".hgignore";
        QTemporaryDir outside;
        const QString target = outside.filePath("profile");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("export PATH\n") == 12);
        file.close();
        QVERIFY(QFile::link(target, repository.filePath(name)));
        const QString failure = failureText<PlatformError>(
            [&] { RepositoryTools::addIgnorePattern("*.o", repository.path(), kind); });
        QVERIFY2(failure.contains("not a regular file"), qPrintable(failure));
        QCOMPARE(QFileInfo(repository.filePath(name)).symLinkTarget(), target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("export PATH\n"));
        file.close();

        // A link to nowhere would have created its target.
        QVERIFY(QFile::remove(target));
        QVERIFY(failureText<PlatformError>([&] {
                    RepositoryTools::addIgnorePattern("*.o", repository.path(), kind);
                }).contains("not a regular file"));
        QVERIFY(!QFileInfo::exists(target));

        QVERIFY(QFile::remove(repository.filePath(name)));
        QCOMPARE(mkfifo(QFile::encodeName(repository.filePath(name)).constData(), 0600), 0);
        QVERIFY(failureText<PlatformError>([&] {
                    RepositoryTools::addIgnorePattern("*.o", repository.path(), kind);
                }).contains("not a regular file"));
    }

    void writeKeepsPermissions() {
        QTemporaryDir folder;
        const QString path = folder.filePath("hgrc");
        RepositoryTools::writeEditedFile(path, "one\n");
        const auto owner = QFile::ReadOwner | QFile::WriteOwner;
        QVERIFY(QFile::setPermissions(path, owner));
        RepositoryTools::writeEditedFile(path, "two\n");
        QCOMPARE(RepositoryTools::readEditedFile(path), QString("two\n"));
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), owner);
    }

    void isMaskedRemoteURL_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("masked");
        QTest::newRow("masked") << "https://ann:***@example.com/r.git" << true;
        QTest::newRow("masked, encoded") << "https://ann:%2A%2A%2A@example.com/r.git" << true;
        QTest::newRow("real password") << "https://ann:secret@example.com/r.git" << false;
        QTest::newRow("no password") << "https://example.com/r.git" << false;
        QTest::newRow("scp form, by its text") << "ann:***@example.com:r.git" << true;
    }
    void isMaskedRemoteURL() {
        QFETCH(QString, address);
        QFETCH(bool, masked);
        QCOMPARE(RepositoryTools::isMaskedRemoteURL(address), masked);
    }

    void restoreMaskedPassword_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("restored");
        const QString none;
        QTest::newRow("stored password, encoded form kept, new user and path")
            << "https://bob:***@example.com:8443/new.git"
            << "https://ann:p%40ss@example.com:8443/old.git"
            << "https://bob:p%40ss@example.com:8443/new.git";
        QTest::newRow("host in other letter case") << "https://ann:***@Example.COM/r"
                                                   << "https://ann:pw@example.com/r"
                                                   << "https://ann:pw@Example.COM/r";
        QTest::newRow("not masked, unchanged") << "https://example.com/r"
                                               << ""
                                               << "https://example.com/r";
        QTest::newRow("no previous") << "https://ann:***@example.com/r" << QString() << none;
        QTest::newRow("previous without password") << "https://ann:***@example.com/r"
                                                   << "https://example.com/r" << none;
        QTest::newRow("previous with an empty password") << "https://token:***@example.com/r"
                                                         << "https://token:@example.com/r"
                                                         << "https://token:@example.com/r";
        QTest::newRow("previous with a user, no password") << "https://ann:***@example.com:8443/r"
                                                           << "https://ann@example.com:8443/r" << none;
        QTest::newRow("previous masked too") << "https://ann:***@example.com/r"
                                             << "https://ann:***@example.com/r" << none;
        QTest::newRow("previous does not parse") << "https://ann:***@example.com/r"
                                                 << "https://a:b@example.com/r r" << none;
        QTest::newRow("other host") << "https://ann:***@evil.example/r"
                                    << "https://ann:pw@example.com/r" << none;
        QTest::newRow("other scheme") << "http://ann:***@example.com/r"
                                      << "https://ann:pw@example.com/r" << none;
        QTest::newRow("other port") << "https://ann:***@example.com:444/r"
                                    << "https://ann:pw@example.com/r" << none;
        QTest::newRow("masked only by its text") << "ann:***@example.com:r.git"
                                                 << "https://ann:pw@example.com/r" << none;
    }
    void restoreMaskedPassword() {
        QFETCH(QString, address);
        QFETCH(QString, previous);
        QFETCH(QString, restored);
        const auto result = RepositoryTools::restoreMaskedPassword(
            address, previous.isNull() ? std::nullopt : std::optional<QString>(previous));
        QCOMPARE(result.value_or(QString()), restored);
        QCOMPARE(result.has_value(), !restored.isNull());
    }
};

QTEST_GUILESS_MAIN(RepositoryToolsTest)
#include "tst_RepositoryTools.moc"
