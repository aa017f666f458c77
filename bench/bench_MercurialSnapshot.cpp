// MercurialBackend::loadSnapshot on a repository of 20,000 files and 2,000 changesets, against the same
// hg commands run back to back, once by a shell script through plain hg and once by a small Python script
// that speaks the command-server protocol to a warm "hg serve --cmdserver pipe". Plain hg's interpreter
// start-up dominates its script; the snapshot runs on the application's own three warm servers of the
// repository, its status in three parts side by side with the other reads, so it should beat the pipe
// script's one server by about what the other lanes take off; what is left of the difference is what our
// client, parsers and sort add. Prints the median of each over its rounds and their ratios.

#include "backends/mercurial/MercurialBackend.h"

#include "SnapshotBenchmarks.h"
#include "support/ScratchRepository.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tandril;
using tandril::test::ScratchRepository;

namespace {

constexpr int fileCount = 20000;
constexpr int changesetCount = 2000;

// The snapshot's commands, in its order, each with the runner's first arguments, run by program.
QByteArray shellScript(const QString& program) {
    QByteArray text;
    for (const QStringList& command : bench::mercurialSnapshotCommands()) {
        text += bench::shellQuoted(program) + " --noninteractive --color never";
        for (const QString& argument : command)
            text += ' ' + bench::shellQuoted(argument);
        text += " >/dev/null\n";
    }
    return text;
}

constexpr int rounds = 6;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::printf("building a repository of %d files and %d changesets...\n", fileCount, changesetCount);
    const std::unique_ptr<ScratchRepository> repository =
        bench::mercurialManyFiles(fileCount, changesetCount);
    const QString path = repository->path();
    const QString hg = MercurialBackend::executablePath().value_or(QStringLiteral("hg"));
    const QString hgScript = repository->filePath(QStringLiteral(".hg/snapshot-commands-hg.sh"));
    repository->write(QStringLiteral(".hg/snapshot-commands-hg.sh"), shellScript(hg));
    bench::measureAsAUserRuns();
    bench::WarmPipeCommands pipeCommands(path, bench::mercurialSnapshotCommands());

    // The first snapshot starts the application's servers; the measured ones find them running, as every
    // refresh after the first does.
    const RepositorySnapshot check = MercurialBackend::loadSnapshot(path);
    std::printf("snapshot: %lld files, %lld changesets, %lld bookmarks\n", qlonglong(check.files.size()),
                qlonglong(check.history.size()), qlonglong(check.bookmarks.size()));

    // The two alternate round by round, so that a change in the machine's load meets both alike.
    for (int round = 1; round <= rounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("loadSnapshot" + suffix).c_str(),
                                     [&](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(MercurialBackend::loadSnapshot(path));
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("hgCommandsInShell" + suffix).c_str(),
                                     [&](benchmark::State& state) {
                                         for (auto _ : state)
                                             test::runTool(QStringLiteral("sh"), {hgScript}, path);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("pipeCommandsScripted" + suffix).c_str(),
                                     [&](benchmark::State& state) {
                                         for (auto _ : state)
                                             pipeCommands.run();
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }

    bench::RunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"loadSnapshot", "hgCommandsInShell", "pipeCommandsScripted"})
        reporter.printFigures(name);
    reporter.printRatio("loadSnapshot", "hgCommandsInShell", "at most 0.10");
    reporter.printRatio("loadSnapshot", "pipeCommandsScripted", "at most 1.10");
    return 0;
}
