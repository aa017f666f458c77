// GitBackend::loadSnapshot against the same git commands run back to back by a plain shell script, on a
// repository of 100,000 files of which 20,000 are modified or untracked, with 5,000 commits. Also the
// parsing and sorting of that status listing against the `git status` run that produces it.

#include "backends/git/GitBackend.h"

#include "SnapshotBenchmarks.h"
#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

using namespace tandril;

namespace {

// Builds one large Git repository and times four operations on it. The fixture's constructor
// imports the history, dirties the working copy, records the git commands of one snapshot into a
// script and keeps one status listing. The benchmark functions reach that fixture through a global
// pointer, so main sets the pointer before it runs them. The reporter sees each run and prints the
// figures and ratios once all are finished.
constexpr int fileCount = 100000;
constexpr int commitCount = 5000;
constexpr int modifiedCount = 15000;
constexpr int untrackedCount = 5000;

using bench::trackedPath;

// One fast-import stream: the first commit adds every file, each later one changes a single file.
QByteArray importStream() {
    QByteArray stream;
    stream.reserve(16 * 1024 * 1024);
    for (int commit = 0; commit < commitCount; ++commit) {
        // No parent is named: within one stream, fast-import puts a commit on the branch's current
        // tip. The times rise by one second per commit, from 1700000000 to 1700004999.
        stream += "commit refs/heads/main\ncommitter Bench <bench@example.com> " +
                  QByteArray::number(1700000000 + commit) + " +0000\n";
        bench::appendImportData(stream, "Commit " + QByteArray::number(commit) + "\n\nA body line.\n");
        if (commit == 0) {
            bench::appendTrackedFiles(stream, fileCount);
        } else {
            // 7919 shares no factor with 100000, so the 4,999 later commits each change a
            // different file: commit 1 changes file 7919, commit 13 file 2947 (102947 % 100000).
            const int file = (commit * 7919) % fileCount;
            stream += "M 100644 inline " + trackedPath(file).toUtf8() + '\n';
            bench::appendImportData(stream, "revision " + QByteArray::number(commit) + " of " +
                                                QByteArray::number(file) + '\n');
        }
    }
    return stream;
}

struct Fixture {
    test::ScratchRepository repository{RepositoryKind::git};
    QString script;
    QByteArray statusOutput;

    Fixture() {
        std::fprintf(stderr, "building the repository in %s ...\n", qPrintable(repository.path()));
        test::runTool(QStringLiteral("git"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")},
                      repository.path(), importStream());
        // fast-import writes objects and refs but neither index nor working files; the reset
        // checks them out, so the writes below count as modifications.
        repository.git({QStringLiteral("reset"), QStringLiteral("--quiet"), QStringLiteral("--hard")});
        for (int i = 0; i < modifiedCount; ++i) {
            // The largest index is 14999 * 6 = 89994, so the remainder never wraps and no file is
            // picked twice; the count checked below relies on that.
            const int file = (i * 6) % fileCount;
            repository.write(trackedPath(file), "changed " + QByteArray::number(i) + '\n');
        }
        for (int i = 0; i < untrackedCount; ++i) {
            // 500 files go in each of ten folders: i = 1234 gives new/dir2/untracked1234.txt.
            const QString path = QStringLiteral("new/dir%1/untracked%2.txt").arg(i / 500).arg(i);
            repository.write(path, "new\n");
        }
        // One status first, so that every measured run finds the same index.
        repository.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
        recordCommands();
        statusOutput = GitBackend::run(GitBackend::statusArguments(), repository.path()).stdout;
        const qsizetype files = GitBackend::parseStatus(statusOutput).size();
        // The listing has to name every untracked file, not just its folder, to reach 20,000
        // entries. A mismatch stops the program before anything is timed.
        if (files != modifiedCount + untrackedCount)
            throw std::runtime_error("unexpected status: " + std::to_string(files) + " files");
    }

    // The shell script runs exactly the commands one snapshot runs, as the snapshot ran them.
    void recordCommands() {
        QList<QStringList> commands;
        {
            // The inner block ends the recorder's life before git is looked up for the script and
            // before any measurement starts.
            const test::RecordingGit recording;
            GitBackend::loadSnapshot(repository.path());
            commands = recording.argumentLists();
        }
        script = bench::writeCommandScript(QStringLiteral("bench-git-snapshot"), repository.path(), {},
                                           QStandardPaths::findExecutable(QStringLiteral("git")), commands);
        std::fprintf(stderr, "%lld commands per snapshot, script %s\n", qint64(commands.size()),
                     qPrintable(script));
    }
};

Fixture* fixture = nullptr;

void loadSnapshot(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::loadSnapshot(fixture->repository.path()));
}

void shellScript(benchmark::State& state) {
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), {fixture->script});
        // -1 lifts QProcess's default limit of 30 seconds, so a slow script is still timed to its
        // end.
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
            state.SkipWithError("the script failed");
    }
}

void gitStatus(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::run(GitBackend::statusArguments(), fixture->repository.path()));
}

void parseStatus(benchmark::State& state) {
    // Parses the bytes kept by the fixture, so no process start is in this time.
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::parseStatus(fixture->statusOutput));
}

} // namespace

int main(int argc, char** argv) {
    test::sealEnvironment();
    benchmark::Initialize(&argc, argv);
    Fixture built;
    fixture = &built;

    for (auto [name, function] :
         {std::pair{"loadSnapshot", &loadSnapshot}, std::pair{"shellScript", &shellScript},
          std::pair{"gitStatus", &gitStatus}, std::pair{"parseStatus", &parseStatus}}) {
        // Wall-clock time is needed because git and the shell work in child processes, whose CPU
        // time the benchmark's own would leave out.
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5);
    }
    bench::RunsReporter reporter;
    bench::measureAsAUserRuns();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"loadSnapshot", "shellScript", "gitStatus", "parseStatus"})
        reporter.printFigures(name);
    // The limit is passed as text for the printout; main returns 0 without looking at the ratio.
    reporter.printRatio("loadSnapshot", "shellScript", "at most 1.10");
    reporter.printRatio("parseStatus", "gitStatus", "at most 0.10");
    return 0;
}
