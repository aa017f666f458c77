#include "backends/RepositoryTools.h"
#include "model/IgnorePatterns.h"
#include "support/ScratchRepository.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace tandril;
using tandril::test::ScratchRepository;

namespace {

// Names Git and Mercurial both allow, each next to the names a pattern made carelessly from it would also
// match: glob classes and wildcards, escapes, comment and negation marks, white space at the end.
const QStringList names{"[ab].txt",
                        "a.txt",
                        "b.txt",
                        "ab.txt",
                        "*",
                        "x",
                        "?.txt",
                        "back\\slash.txt",
                        "backslash.txt",
                        "trailing space ",
                        "trailing space",
                        "two spaces  ",
                        "two spaces",
                        "tab\t",
                        "tab",
                        "#hash",
                        "hash",
                        "x#y",
                        "a\\#b",
                        "a#b",
                        "!bang",
                        "bang",
                        "{a,b}.txt",
                        "**",
                        "plain.txt",
                        "a.[x]",
                        "a.x",
                        "star.*",
                        "star.x",
                        "notes.txt ",
                        "ünï cödé.txt"};

// Every name at the root and once more in "sub"; for a folder scope each name is a folder holding "f".
QStringList layout(IgnoreScope scope) {
    QStringList paths;
    for (const QString& folder : {QString(), QStringLiteral("sub/")}) {
        for (const QString& name : names)
            paths.append(folder + name + (scope == IgnoreScope::folder ? QStringLiteral("/f") : QString()));
    }
    return paths;
}

QString lastComponent(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}

// What the menu item's label promises, and nothing else.
QSet<QString> promised(IgnoreScope scope, const QString& target, const QStringList& paths) {
    QSet<QString> expected;
    for (const QString& path : paths) {
        const QString name = lastComponent(path);
        const bool covered = scope == IgnoreScope::file     ? path == target
                             : scope == IgnoreScope::folder ? path == target + QStringLiteral("/f")
                                                            : name.endsWith(target) && name != target;
        if (covered)
            expected.insert(path);
    }
    return expected;
}

QSet<QString> split(const QByteArray& listing) {
    QSet<QString> paths;
    for (const QByteArray& path : listing.split('\0')) {
        if (!path.isEmpty())
            paths.insert(QString::fromUtf8(path));
    }
    return paths;
}

// The tool's own verdict on each of the paths.
QSet<QString> ignoredByTheTool(const ScratchRepository& repository, const QStringList& paths) {
    if (repository.kind() == RepositoryKind::mercurial)
        return split(repository.hg({"status", "--ignored", "--no-status", "--print0"}));
    QByteArray input;
    for (const QString& path : paths)
        input += path.toUtf8() + '\0';
    // Exit status 1 says that no path is ignored.
    QProcess git;
    git.setWorkingDirectory(repository.path());
    git.start(QStandardPaths::findExecutable("git"), {"check-ignore", "--stdin", "-z"});
    git.write(input);
    git.closeWriteChannel();
    if (!git.waitForFinished(-1) || git.exitStatus() != QProcess::NormalExit || git.exitCode() > 1)
        qFatal("git check-ignore failed: %s", git.readAllStandardError().constData());
    return split(git.readAllStandardOutput());
}

} // namespace

class IgnorePatternsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }

    // Each pattern goes through addIgnorePattern as the menu hands it over; the tool then decides.
    void ignoresExactlyWhatItNames_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<IgnoreScope>("scope");
        QTest::addColumn<QString>("target");
        const QStringList files = names + QStringList{"sub/[ab].txt", "sub/plain.txt", "sub/*"};
        const QStringList folders{"[ab].txt", "*",         "?.txt",           "back\\slash.txt", "#hash",
                                  "!bang",    "{a,b}.txt", "trailing space ", "sub/x#y"};
        const QStringList extensions{".txt", ".[x]", ".*", ".txt "};
        for (const RepositoryKind kind : {RepositoryKind::git, RepositoryKind::mercurial}) {
            const char* tool = kind == RepositoryKind::git ? "git" : "hg";
            for (const QString& file : files)
                QTest::addRow("%s file %s", tool, qPrintable(file)) << kind << IgnoreScope::file << file;
            for (const QString& folder : folders)
                QTest::addRow("%s folder %s", tool, qPrintable(folder))
                    << kind << IgnoreScope::folder << folder;
            for (const QString& extension : extensions) {
                QTest::addRow("%s extension %s", tool, qPrintable(extension))
                    << kind << IgnoreScope::extension << extension;
            }
        }
    }
    void ignoresExactlyWhatItNames() {
        QFETCH(RepositoryKind, kind);
        QFETCH(IgnoreScope, scope);
        QFETCH(QString, target);
        ScratchRepository repository(kind);
        const QStringList paths = layout(scope);
        for (const QString& path : paths)
            repository.write(path, "x\n");

        const QString pattern = IgnorePatterns::fromPath(scope, target, kind);
        RepositoryTools::addIgnorePattern(pattern, repository.path(), kind);

        const QSet<QString> expected = promised(scope, target, paths);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ignoredByTheTool(repository, paths), expected);
    }
};

QTEST_GUILESS_MAIN(IgnorePatternsTest)
#include "tst_IgnorePatterns.moc"
