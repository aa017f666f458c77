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

// 2,000 changesets from hg's own DAG builder (each adds one file), the rest of the 20,000 files in one
// more changeset over 100 folders, then a working copy with 300 modified and 100 untracked files and a
// few bookmarks, so that every command of a snapshot has work to do.
std::unique_ptr<ScratchRepository> buildRepository() {
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::mercurial);
    repository->hg({"debugbuilddag", "-n", "+" + QString::number(changesetCount - 1)});
    repository->hg({"update", "-q", "tip"});
    for (int i = changesetCount - 1; i < fileCount; ++i)
        repository->write(QStringLiteral("folder%1/file %2.txt").arg(i % 100).arg(i), "content\n");
    repository->hg({"commit", "-A", "-q", "-m", "Many files"});
    for (int i = 0; i < 5; ++i)
        repository->hg({"bookmark", "-r", QString::number(i * 300), "bookmark" + QString::number(i)});
    repository->hg({"bookmark", "current"});
    for (int i = changesetCount; i < changesetCount + 300; ++i)
        repository->write(QStringLiteral("folder%1/file %2.txt").arg(i % 100).arg(i), "changed\n");
    for (int i = 0; i < 100; ++i)
        repository->write(QStringLiteral("untracked/new %1.txt").arg(i), "new\n");
    repository->write(QStringLiteral(".hg/hgrc"),
                      "[paths]\ndefault = https://user:secret@example.com/repo\n");
    return repository;
}

// The snapshot's commands, in its order, each with the runner's first arguments, run by program; the
// prelude sets what program needs in its environment.
QByteArray shellScript(const QString& program, const QByteArray& prelude) {
    const QByteArray tool = bench::shellQuoted(program) + " --noninteractive --color never ";
    // The date template holds a real tab and newline; "_" keeps the substitution from dropping the newline.
    return prelude + "template=\"$(printf '{node}\\t{date|hgdate}\\n_')\"; template=\"${template%_}\"\n" +
           tool + "status -0 >/dev/null\n" + tool + "resolve --list >/dev/null\n" + tool +
           "log -l 250 -Tjson >/dev/null\n" + tool + "bookmarks -Tjson >/dev/null\n" + tool +
           "log -r 'bookmark()' -T \"$template\" >/dev/null\n" + tool + "branch >/dev/null\n" + tool +
           "paths >/dev/null\n";
}

// Starts a server in the folder given as its argument, then runs the snapshot's commands on it each time a
// line arrives on standard input, and answers "done" (or "failed") once they all have.
const QByteArray pipeScript = R"(import os, struct, subprocess, sys
hg, folder = sys.argv[1], sys.argv[2]
server = subprocess.Popen([hg, '--noninteractive', 'serve', '--cmdserver', 'pipe'], cwd=folder,
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE)
def frame():
    header = server.stdout.read(5)
    size = struct.unpack('>I', header[1:])[0]
    if header[:1] in (b'I', b'L'):
        return header[:1], b''
    return header[:1], server.stdout.read(size)
def run(arguments):
    data = b'\0'.join(a.encode() for a in ['--noninteractive', '--color', 'never'] + arguments)
    server.stdin.write(b'runcommand\n' + struct.pack('>I', len(data)) + data)
    server.stdin.flush()
    while True:
        channel, data = frame()
        if channel == b'r':
            return struct.unpack('>i', data)[0]
frame()
commands = [['status', '-0'], ['resolve', '--list'], ['log', '-l', '250', '-Tjson'], ['bookmarks', '-Tjson'],
            ['log', '-r', 'bookmark()', '-T', '{node}\t{date|hgdate}\n'], ['branch'], ['paths']]
for line in sys.stdin:
    statuses = [run(c) for c in commands]
    sys.stdout.write('done\n' if all(s in (0, 1) for s in statuses) else 'failed\n')
    sys.stdout.flush()
)";

constexpr int rounds = 6;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::printf("building a repository of %d files and %d changesets...\n", fileCount, changesetCount);
    const std::unique_ptr<ScratchRepository> repository = buildRepository();
    const QString path = repository->path();
    const QString hg = MercurialBackend::executablePath().value_or(QStringLiteral("hg"));
    const QString hgScript = repository->filePath(QStringLiteral(".hg/snapshot-commands-hg.sh"));
    repository->write(QStringLiteral(".hg/snapshot-commands-hg.sh"), shellScript(hg, {}));
    repository->write(QStringLiteral(".hg/snapshot-commands-pipe.py"), pipeScript);
    QProcess pipeCommands;
    pipeCommands.setProcessEnvironment(MercurialBackend::childEnvironment());
    pipeCommands.start(QStringLiteral("python3"),
                       {repository->filePath(QStringLiteral(".hg/snapshot-commands-pipe.py")), hg, path});
    const auto runPipeCommands = [&pipeCommands] {
        pipeCommands.write("run\n");
        while (!pipeCommands.canReadLine()) {
            if (!pipeCommands.waitForReadyRead(-1))
                throw std::runtime_error("the pipe commands ended");
        }
        if (pipeCommands.readLine() != "done\n")
            throw std::runtime_error("the pipe commands failed");
    };
    runPipeCommands();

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
                                             runPipeCommands();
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
    pipeCommands.closeWriteChannel();
    pipeCommands.waitForFinished(-1);
    return 0;
}
