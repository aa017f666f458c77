// MercurialBackend::loadSnapshot on a repository of 20,000 files and 2,000 changesets, against the same
// hg commands run back to back by a shell script. hg's start-up dominates both; the difference is what
// our runner, parsers and sort add. Prints the median of each over its rounds and their ratio.

#include "backends/mercurial/MercurialBackend.h"
#include "support/ScratchRepository.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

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

// The snapshot's commands, in its order, each with the runner's first argument.
QByteArray shellScript(const QString& hg) {
    const QByteArray tool = "'" + hg.toUtf8() + "' --noninteractive ";
    // The date template holds a real tab and newline; "_" keeps the substitution from dropping the newline.
    return "template=\"$(printf '{node}\\t{date|hgdate}\\n_')\"; template=\"${template%_}\"\n" + tool +
           "status -0 >/dev/null\n" + tool + "resolve --list >/dev/null\n" + tool +
           "log -l 250 -Tjson >/dev/null\n" + tool + "bookmarks -Tjson >/dev/null\n" + tool +
           "log -r 'bookmark()' -T \"$template\" >/dev/null\n" + tool + "branch >/dev/null\n" + tool +
           "paths >/dev/null\n";
}

// Collects the time of every round per benchmark while printing as usual.
class RoundReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            times[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string& name) {
        std::vector<double>& values = times[name];
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times;
};

constexpr int rounds = 6;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::printf("building a repository of %d files and %d changesets...\n", fileCount, changesetCount);
    const std::unique_ptr<ScratchRepository> repository = buildRepository();
    const QString path = repository->path();
    const QString script = repository->filePath(QStringLiteral(".hg/snapshot-commands.sh"));
    repository->write(QStringLiteral(".hg/snapshot-commands.sh"),
                      shellScript(MercurialBackend::executablePath().value_or(QStringLiteral("hg"))));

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
                                             test::runTool(QStringLiteral("sh"), {script}, path);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }

    RoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double ours = reporter.median("loadSnapshot");
    const double shell = reporter.median("hgCommandsInShell");
    if (ours > 0 && shell > 0)
        std::printf("median loadSnapshot %.1f ms, hg commands in a shell %.1f ms, ratio %.3f\n", ours, shell,
                    ours / shell);
    return 0;
}
