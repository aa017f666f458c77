#include "backends/RepositoryBackend.h"
#include "model/Failures.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace tandril;
using tandril::test::ScratchRepository;

namespace {

// Both tools, or the one TANDRIL_TEST_KIND names: the suite runs each tool's half on its own, side by side.
void addKinds() {
    QTest::addColumn<RepositoryKind>("kind");
    const QString only = qEnvironmentVariable("TANDRIL_TEST_KIND");
    for (RepositoryKind kind : {RepositoryKind::git, RepositoryKind::mercurial}) {
        const char* name = kind == RepositoryKind::git ? "git" : "mercurial";
        if (only.isEmpty() || only == QLatin1String(name))
            QTest::newRow(name) << kind;
    }
}

// count files spread over a hundred folders, written here rather than by a process each, every path
// pathLength characters long (at least 30). 30,000 paths of 78 characters, or 4,500 of 500, pass the
// kernel's limit of about 2 MiB for one command line. A file named "*.txt" comes last: read as a
// pattern, it would take files that are not in the list.
QList<WorkingFile> writeManyFiles(const ScratchRepository& repository, int count, qsizetype pathLength,
                                  FileState state, const QByteArray& content) {
    // A file name takes at most 255 bytes: a long path has a long folder name too.
    const qsizetype folderLength = qMax<qsizetype>(10, pathLength - 250);
    QStringList folders;
    for (int folder = 0; folder < 100; ++folder) {
        const QString name = QStringLiteral("folder-%1-").arg(folder, 2, 10, QLatin1Char('0'));
        folders.append(name + QString(folderLength - name.size(), QLatin1Char('f')));
        QDir(repository.path()).mkpath(folders.last());
    }
    QList<WorkingFile> files;
    files.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        QString path = folders[i % 100] + QStringLiteral("/%1-").arg(i, 6, 10, QLatin1Char('0'));
        path += QString(pathLength - path.size() - 4, QLatin1Char('n')) + QStringLiteral(".txt");
        files.append({path, state});
    }
    files.append({QStringLiteral("*.txt"), state});
    for (const WorkingFile& file : files) {
        QFile written(repository.filePath(file.path));
        if (!written.open(QIODevice::WriteOnly) || written.write(content) != content.size())
            throw std::runtime_error("cannot write " + file.path.toStdString());
    }
    return files;
}

// The paths in the newest commit (git's HEAD, hg's working copy parent), sorted.
QStringList committedPaths(const ScratchRepository& repository) {
    const QByteArray listing = repository.kind() == RepositoryKind::git
                                   ? repository.git({"ls-tree", "-r", "-z", "--name-only", "HEAD"})
                                   : repository.hg({"files", "--rev", ".", "--print0"});
    QStringList paths;
    for (const QByteArray& piece : listing.split('\0')) {
        if (!piece.isEmpty())
            paths.append(QString::fromUtf8(piece));
    }
    paths.sort();
    return paths;
}

QStringList statusLines(const ScratchRepository& repository) {
    const QByteArray status = repository.kind() == RepositoryKind::git
                                  ? repository.git({"status", "--porcelain=v1", "--untracked-files=all"})
                                  : repository.hg({"status"});
    return QString::fromUtf8(status).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One file changed and left out of the operation, as each tool's status shows it.
QString leftOutLine(RepositoryKind kind, FileState state) {
    if (state == FileState::untracked)
        return kind == RepositoryKind::git ? "?? \"left out.txt\"" : "? left out.txt";
    return kind == RepositoryKind::git ? " M \"left out.txt\"" : "M left out.txt";
}

// While a value lives, the runners' temporary files land in a folder of the test's own, so that what
// they leave behind can be seen.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
        : previous(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
    }
    ~PrivateTemporaryFolder() {
        if (previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
    }
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    QStringList leftBehind() const {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir folder;
    QByteArray previous;
};

} // namespace

// Lists of paths far past what one command line holds reach the tools whole, read from a file.
class ManyPathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commitsFiftyThousandUntrackedFiles_data() { addKinds(); }
    void commitsFiftyThousandUntrackedFiles() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        repository.write("kept.txt", "first\n");
        repository.commitAll("First");
        const QList<WorkingFile> files = writeManyFiles(repository, 50'000, 78, FileState::untracked, "x\n");
        repository.write("left out.txt", "not ticked\n");

        const PrivateTemporaryFolder temporary;
        RepositoryBackend::of(kind).commit(files, "Many files", "", std::nullopt, repository.path());

        QStringList expected = QStringList{"kept.txt"} + pathsOf(files);
        expected.sort();
        QCOMPARE(committedPaths(repository), expected);
        QCOMPARE(statusLines(repository), QStringList{leftOutLine(kind, FileState::untracked)});
        QCOMPARE(temporary.leftBehind(), QStringList());
    }

    void discardsAndStashesManyFiles_data() { addKinds(); }
    void discardsAndStashesManyFiles() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        const QList<WorkingFile> files = writeManyFiles(repository, 4'500, 500, FileState::modified, "old\n");
        repository.write("left out.txt", "old\n");
        repository.commitAll("First");
        for (const WorkingFile& file : files)
            repository.write(file.path, "new\n");
        repository.write("left out.txt", "new\n");

        const PrivateTemporaryFolder temporary;
        RepositoryBackend::of(kind).revert(pathsOf(files), repository.path());

        QCOMPARE(statusLines(repository), QStringList{leftOutLine(kind, FileState::modified)});
        QCOMPARE(repository.read(files.first().path), QByteArray("old\n"));
        QCOMPARE(repository.read(files.last().path), QByteArray("old\n"));
        QCOMPARE(temporary.leftBehind(), QStringList());

        // A stash or shelve takes every change, however many.
        for (const WorkingFile& file : files)
            repository.write(file.path, "newer\n");
        RepositoryBackend::of(kind).stash("desktop-many", repository.path());
        QCOMPARE(statusLines(repository), QStringList());
        QCOMPARE(repository.read(files.last().path), QByteArray("old\n"));
    }

    // One commit takes every path: when it fails, no part of the list is recorded.
    void refusedCommitRecordsNone_data() { addKinds(); }
    void refusedCommitRecordsNone() {
        QFETCH(RepositoryKind, kind);
        ScratchRepository repository(kind);
        repository.write("kept.txt", "first\n");
        repository.commitAll("First");
        const QList<WorkingFile> files = writeManyFiles(repository, 4'500, 500, FileState::untracked, "x\n");
        if (kind == RepositoryKind::git) {
            repository.write(".git/hooks/pre-commit", "#!/bin/sh\nexit 1\n");
            QFile(repository.filePath(".git/hooks/pre-commit"))
                .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            repository.write(".hg/hgrc", "[hooks]\npretxncommit.refuse = false\n");
        }

        const PrivateTemporaryFolder temporary;
        QVERIFY_THROWS_EXCEPTION(ToolFailure, RepositoryBackend::of(kind).commit(
                                                  files, "Refused", "", std::nullopt, repository.path()));

        QCOMPARE(committedPaths(repository), QStringList{"kept.txt"});
        QCOMPARE(temporary.leftBehind(), QStringList());
    }
};

QTEST_GUILESS_MAIN(ManyPathsTest)
#include "tst_ManyPaths.moc"
