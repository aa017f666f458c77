// GitBackend::loadSnapshot on a long, merge-rich history: 100,000 commits on two lines of work that merge
// every tenth commit, with commit dates skewed against the topology, 100 tags, and 200 modified files.
// The first snapshot (nothing kept yet) runs against the same git commands run back to back by a plain
// shell script; a refresh whose refs stand still runs against the first snapshot, and so does a switch back
// to the long history right after a snapshot of another, small repository (only the switch back is timed).
//
// The repository is built once with git fast-import and kept in the temporary folder
// (tandril-bench-cache/), so repeated runs reuse it. Run with repetitions, interleaved so that a change in
// the machine's load meets every benchmark alike:
//   bench_GitLongHistory --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true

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
#include <stdexcept>
#include <string>

using namespace tandril;

namespace {

constexpr int commitCount = 100000;
constexpr int fileCount = 4000;
constexpr int modifiedCount = 200;
constexpr int tagEvery = 1000;

QString trackedPath(int index) {
    return QStringLiteral("src/dir%1/file%2.c").arg(index / 100, 2, 10, QLatin1Char('0')).arg(index);
}

// Main and a side line: odd commits go to the side line, even ones to main, and every tenth commit on
// main merges the side line. Side commits are dated up to three days before their neighbours on main,
// and every date wobbles by up to seven hours, so date order and topological order disagree throughout.
QByteArray importStream() {
    QByteArray stream;
    stream.reserve(64 * 1024 * 1024);
    int lastMain = 0;
    int lastSide = 0;
    for (int commit = 1; commit <= commitCount; ++commit) {
        const bool side = commit % 2 == 1 && commit > 1;
        const bool merge = !side && commit % 10 == 0;
        const qint64 skew = qint64((commit * 7919) % 50400) - 25200 - (side ? (commit * 31) % 259200 : 0);
        const QByteArray date = QByteArray::number(1500000000 + qint64(commit) * 600 + skew) + " +0000";
        stream += "commit " + QByteArray(side ? "refs/heads/side" : "refs/heads/main") + '\n';
        stream += "mark :" + QByteArray::number(commit) + '\n';
        const QByteArray person = "Dev " + QByteArray::number(commit % 37) + " <dev" +
                                  QByteArray::number(commit % 37) + "@example.com> " + date + '\n';
        stream += "author " + person + "committer " + person;
        bench::appendImportData(stream, (merge ? "Merge side into main at " : "Change ") +
                                            QByteArray::number(commit) +
                                            "\n\nA body line that says a little more.\n");
        const int parent = side ? (lastSide ? lastSide : 1) : lastMain;
        if (parent)
            stream += "from :" + QByteArray::number(parent) + '\n';
        if (merge && lastSide)
            stream += "merge :" + QByteArray::number(lastSide) + '\n';
        if (commit == 1) {
            for (int file = 0; file < fileCount; ++file) {
                stream += "M 100644 inline " + trackedPath(file).toUtf8() + '\n';
                bench::appendImportData(stream, "int f" + QByteArray::number(file) + ";\n");
            }
        } else {
            const int file = (commit * 104729) % fileCount;
            stream += "M 100644 inline " + trackedPath(file).toUtf8() + '\n';
            bench::appendImportData(stream, "int f" + QByteArray::number(file) + " = " +
                                                QByteArray::number(commit) + ";\n");
        }
        (side ? lastSide : lastMain) = commit;
        if (commit % tagEvery == 0)
            stream += "reset refs/tags/v" + QByteArray::number(commit / tagEvery) +
                      "\nfrom :" + QByteArray::number(commit) + "\n\n";
    }
    return stream;
}

// The repository, built once into the cache folder; a marker file says it is complete.
QString cachedRepository() {
    const QString path = QDir::temp().filePath(QStringLiteral("tandril-bench-cache/git-long-history-v1"));
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) {
        std::fprintf(stderr, "using the repository in %s\n", qPrintable(path));
        return path;
    }
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    std::fprintf(stderr, "building the repository in %s ...\n", qPrintable(path));
    test::runTool(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("--quiet")}, path);
    test::runTool(QStringLiteral("git"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, path,
                  importStream());
    test::runTool(QStringLiteral("git"),
                  {QStringLiteral("reset"), QStringLiteral("--quiet"), QStringLiteral("--hard")}, path);
    for (int i = 0; i < modifiedCount; ++i) {
        QFile file(QDir(path).filePath(trackedPath((i * 19) % fileCount)));
        if (!file.open(QIODevice::Append) || file.write("/* edited */\n") < 0)
            throw std::runtime_error("cannot modify a file");
    }
    // One status, so that every measured run finds the index as fresh.
    test::runTool(QStringLiteral("git"), {QStringLiteral("status"), QStringLiteral("--porcelain")}, path);
    QFile(marker).open(QIODevice::WriteOnly);
    return path;
}

QString repositoryPath;
QString otherRepositoryPath;
QString script;

void firstSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        SnapshotReuse nothingKept;
        benchmark::DoNotOptimize(GitBackend::loadSnapshot(repositoryPath, nothingKept));
    }
}

void refreshWithUnchangedRefs(benchmark::State& state) {
    SnapshotReuse reuse;
    GitBackend::loadSnapshot(repositoryPath, reuse);
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::loadSnapshot(repositoryPath, reuse));
}

void switchBack(benchmark::State& state) {
    SnapshotReuse reuse;
    GitBackend::loadSnapshot(repositoryPath, reuse);
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(GitBackend::loadSnapshot(otherRepositoryPath, reuse));
        state.ResumeTiming();
        benchmark::DoNotOptimize(GitBackend::loadSnapshot(repositoryPath, reuse));
    }
}

void shellScript(benchmark::State& state) {
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), {script});
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
            state.SkipWithError("the script failed");
    }
}

} // namespace

int main(int argc, char** argv) {
    test::sealEnvironment();
    benchmark::Initialize(&argc, argv);
    repositoryPath = cachedRepository();
    const test::ScratchRepository other(RepositoryKind::git);
    other.write(QStringLiteral("other.txt"), "other\n");
    other.commitAll(QStringLiteral("Other"));
    otherRepositoryPath = other.path();

    // The script runs exactly the commands a first snapshot runs, as it ran them.
    QList<QStringList> commands;
    RepositorySnapshot check;
    {
        const test::RecordingGit recording;
        SnapshotReuse nothingKept;
        check = GitBackend::loadSnapshot(repositoryPath, nothingKept);
        commands = recording.argumentLists();
    }
    script = bench::writeCommandScript(QStringLiteral("bench-git-long-history"), repositoryPath, {},
                                       QStandardPaths::findExecutable(QStringLiteral("git")), commands);
    std::printf(
        "%lld commands per first snapshot; %lld files, %lld history entries, the newest numbered %lld\n",
        qint64(commands.size()), qint64(check.files.size()), qint64(check.history.size()),
        check.history.isEmpty() ? 0 : check.history.first().revision);
    if (check.files.size() != modifiedCount || check.history.size() != 250 ||
        check.history.first().revision != commitCount - 1)
        throw std::runtime_error("unexpected snapshot of the generated repository");

    for (auto [name, function] :
         {std::pair{"firstSnapshot", &firstSnapshot},
          std::pair{"refreshWithUnchangedRefs", &refreshWithUnchangedRefs},
          std::pair{"switchBack", &switchBack}, std::pair{"shellScript", &shellScript}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::RunsReporter reporter;
    bench::measureAsAUserRuns();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"firstSnapshot", "refreshWithUnchangedRefs", "switchBack", "shellScript"})
        reporter.printFigures(name);
    reporter.printRatio("refreshWithUnchangedRefs", "firstSnapshot", "at most 0.10");
    reporter.printRatio("switchBack", "refreshWithUnchangedRefs", "at most 1.10");
    reporter.printRatio("firstSnapshot", "shellScript", "at most 1.05");
    return 0;
}
