// GitBackend::workingFileDiff on a working copy of 100,000 files, of which 15,000 are modified and one is
// staged, for the first changed file in the list (the one selected when the repository opens, in the
// tree's first folder), against git's own commands there: `git diff -- <path>` (the index against the
// file, the goal's measure) and `git diff HEAD -- <path>` on the repository's index, which git 2.39 walks
// whole beside the tree. Each git command is started as a plain child process, its output read through a
// pipe.

#include "backends/git/GitBackend.h"
#include "model/Text.h"

#include "SnapshotBenchmarks.h"
#include "support/ScratchRepository.h"

#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using namespace tandril;

namespace {

constexpr int fileCount = 100000;
constexpr int modifiedCount = 15000;

using bench::trackedPath;

QByteArray importStream() {
    QByteArray stream;
    stream.reserve(8 * 1024 * 1024);
    stream += "commit refs/heads/main\ncommitter Bench <bench@example.com> 1700000000 +0000\n";
    bench::appendImportData(stream, "All files\n");
    bench::appendTrackedFiles(stream, fileCount);
    return stream;
}

struct Fixture {
    test::ScratchRepository repository{RepositoryKind::git};
    QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    WorkingFile file;

    Fixture() {
        std::fprintf(stderr, "building the repository in %s ...\n", qPrintable(repository.path()));
        test::runTool(QStringLiteral("git"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")},
                      repository.path(), importStream());
        repository.git({QStringLiteral("reset"), QStringLiteral("--quiet"), QStringLiteral("--hard")});
        for (int i = 0; i < modifiedCount; ++i)
            repository.write(trackedPath(i * 6), "changed " + QByteArray::number(i) + '\n');
        // The last changed file staged, as is usual: the index's cached tree then no longer matches HEAD's,
        // and git diff HEAD cannot skip the folders through it.
        repository.git({QStringLiteral("add"), QStringLiteral("--"), trackedPath((modifiedCount - 1) * 6)});
        // One status first, so that every measured run finds the same refreshed index.
        repository.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
        const QList<WorkingFile> files =
            GitBackend::parseStatus(GitBackend::run(GitBackend::statusArguments(), repository.path()).stdout);
        if (files.size() != modifiedCount)
            throw std::runtime_error("unexpected status: " + std::to_string(files.size()) + " files");
        file = files.first();
        std::fprintf(stderr, "the first changed file: %s\n", qPrintable(file.path));
    }

    QByteArray runGit(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(GitBackend::readOnlyEnvironment());
        process.setWorkingDirectory(repository.path());
        process.start(git, QStringList{QStringLiteral("--no-pager")} + arguments);
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error("git failed: " + process.readAllStandardError().toStdString());
        return process.readAllStandardOutput();
    }
};

Fixture* fixture = nullptr;

void workingFileDiff(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GitBackend::workingFileDiff(fixture->file, fixture->repository.path()).result());
}

void gitDiffIndex(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fixture->runGit({QStringLiteral("diff"), QStringLiteral("--no-ext-diff"),
                             QStringLiteral("--no-color"), QStringLiteral("--"), fixture->file.path}));
    }
}

void gitDiffHead(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture->runGit({QStringLiteral("diff"), QStringLiteral("--no-ext-diff"),
                                                  QStringLiteral("--no-color"), QStringLiteral("HEAD"),
                                                  QStringLiteral("--"), fixture->file.path}));
    }
}

} // namespace

int main(int argc, char** argv) {
    test::sealEnvironment();
    benchmark::Initialize(&argc, argv);
    Fixture built;
    fixture = &built;
    bench::measureAsAUserRuns();

    const QString expected = utf8OrEmpty(
        built.runGit({QStringLiteral("diff"), QStringLiteral("--no-ext-diff"), QStringLiteral("--no-color"),
                      QStringLiteral("HEAD"), QStringLiteral("--"), built.file.path}));
    if (GitBackend::workingFileDiff(built.file, built.repository.path()).result() != expected)
        throw std::runtime_error("the working-file diff differs from git diff HEAD");

    // The slow command last, and fewer times: it takes seconds a run.
    benchmark::RegisterBenchmark("workingFileDiff", &workingFileDiff)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(9);
    benchmark::RegisterBenchmark("gitDiffIndex", &gitDiffIndex)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(9);
    benchmark::RegisterBenchmark("gitDiffHead", &gitDiffHead)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3);
    bench::RunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"workingFileDiff", "gitDiffIndex", "gitDiffHead"})
        reporter.printFigures(name);
    reporter.printRatio("workingFileDiff", "gitDiffIndex", "at most 2");
    return 0;
}
