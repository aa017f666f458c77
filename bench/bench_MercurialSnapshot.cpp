// MercurialBackend::loadSnapshot on a repository of 20,000 files and 2,000 changesets, against the same
// hg commands run back to back by a shell script, once through plain hg and once through chg. Plain hg's
// interpreter start-up dominates its script; the runner uses chg where it sits beside hg, so the snapshot
// should come close to the chg script, and the difference is what our runner, parsers and sort add.
// Prints the median of each over its rounds and their ratios.

#include "backends/mercurial/MercurialBackend.h"

#include "SnapshotBenchmarks.h"
#include "support/ScratchRepository.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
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

constexpr int rounds = 6;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::printf("building a repository of %d files and %d changesets...\n", fileCount, changesetCount);
    const std::unique_ptr<ScratchRepository> repository = buildRepository();
    const QString path = repository->path();
    const QString hg = MercurialBackend::executablePath().value_or(QStringLiteral("hg"));
    const QString chg = QFileInfo(hg).dir().filePath(QStringLiteral("chg"));
    const QString hgScript = repository->filePath(QStringLiteral(".hg/snapshot-commands-hg.sh"));
    const QString chgScript = repository->filePath(QStringLiteral(".hg/snapshot-commands-chg.sh"));
    repository->write(QStringLiteral(".hg/snapshot-commands-hg.sh"), shellScript(hg, {}));
    repository->write(QStringLiteral(".hg/snapshot-commands-chg.sh"),
                      shellScript(chg, "CHGHG=" + bench::shellQuoted(hg) + "; export CHGHG\n"));

    // The first snapshot starts chg's server; the measured ones find it running, as every refresh after
    // the first does.
    const RepositorySnapshot check = MercurialBackend::loadSnapshot(path);
    std::printf("snapshot through %s: %lld files, %lld changesets, %lld bookmarks\n",
                qPrintable(MercurialBackend::invocation()->program), qlonglong(check.files.size()),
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
        for (const auto& [name, script] :
             {std::pair{"hgCommandsInShell", hgScript}, std::pair{"chgCommandsInShell", chgScript}}) {
            benchmark::RegisterBenchmark((name + suffix).c_str(),
                                         [&, script = script](benchmark::State& state) {
                                             for (auto _ : state)
                                                 test::runTool(QStringLiteral("sh"), {script}, path);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
        }
    }

    bench::RunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"loadSnapshot", "hgCommandsInShell", "chgCommandsInShell"})
        reporter.printFigures(name);
    reporter.printRatio("loadSnapshot", "hgCommandsInShell", "at most 0.30");
    reporter.printRatio("loadSnapshot", "chgCommandsInShell", "close to 1");
    return 0;
}
