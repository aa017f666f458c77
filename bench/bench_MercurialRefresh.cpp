// What a refresh of the application costs on a Mercurial repository once its command servers run: a real
// AppModel refreshed until its snapshot is published and the diff of the first changed file is shown
// ("appRefresh"), and the same backend calls made back to back on the calling thread ("backendRefresh":
// the snapshot, then the working-file diff), against the same hg commands run one after another on one
// warm "hg serve --cmdserver pipe" scripted in Python ("pipeCommands"), on two repositories: one shaped
// like jq converted from Git (1,900 changesets, 250 files in 10 top folders, 2 modified and 1 untracked)
// and one of 20,000 files. "switchBack" is the first backendRefresh after the user went to another
// repository and came back at once, when the repository has kept one server of its three. Prints the median
// of each over its rounds, what each scripted command took, the ratios, and the memory of the benchmark and
// of the servers it started.

#include "SnapshotBenchmarks.h"
#include "backends/RepositoryBackend.h"
#include "backends/mercurial/MercurialBackend.h"
#include "backends/mercurial/MercurialServerPool.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/MercurialServersSeam.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace tandril;
using tandril::test::ScratchRepository;

namespace {

constexpr int rounds = 6;

// A Git history of 1,900 commits by 40 authors, the first adding 250 files over 10 top folders and each
// later one changing two of them, with a few tags, converted by hg's own convert extension as a user
// would convert jq; then 2 files modified and 1 untracked.
std::unique_ptr<ScratchRepository> jqLike() {
    const QStringList folders{"src",    "tests", "docs", "modules", "scripts",
                              "config", "m4",    "sig",  "build",   "vendor"};
    QStringList files;
    for (int index = 0; index < 250; ++index)
        files.append(folders[index % folders.size()] + QStringLiteral("/file%1.c").arg(index));
    QByteArray stream;
    quint32 random = 1;
    for (int commit = 0; commit < 1900; ++commit) {
        stream += "commit refs/heads/master\nmark :" + QByteArray::number(commit + 1) +
                  "\ncommitter Developer " + QByteArray::number(commit % 40) + " <dev" +
                  QByteArray::number(commit % 40) + "@example.com> " +
                  QByteArray::number(1400000000 + qint64(commit) * 3600) + " +0000\n";
        bench::appendImportData(stream, "Fix the parser for case " + QByteArray::number(commit) + "\n");
        for (int change = 0; change < (commit == 0 ? 250 : 2); ++change) {
            random = random * 1103515245 + 12345;
            const QString& file = commit == 0 ? files[change] : files[(random >> 8) % 250];
            stream += "M 644 inline " + file.toUtf8() + '\n';
            bench::appendImportData(stream, ("line " + QByteArray::number(commit) + '\n').repeated(20));
        }
        stream += '\n';
    }
    for (int tag = 0; tag < 10; ++tag)
        stream += "reset refs/tags/v1." + QByteArray::number(tag) +
                  "\nfrom :" + QByteArray::number(tag * 190 + 1) + "\n\n";
    const ScratchRepository git(RepositoryKind::git);
    test::runTool(QStringLiteral("git"), {"fast-import", "--quiet"}, git.path(), stream);
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::mercurial, false);
    repository->hg({"--config", "extensions.convert=", "convert", "-q", git.path(), repository->path()});
    repository->hg({"update", "-q", "master"});
    repository->write(files[3], "changed\n");
    repository->write(files[17], "changed\n");
    repository->write(QStringLiteral("notes.txt"), "new\n");
    return repository;
}

// What AppModel::refresh and the diff load it starts ask of the backend, one after the other here.
void backendRefresh(const QString& path) {
    SnapshotReuse reuse;
    const RepositorySnapshot snapshot = AppModel::refreshWork(path, RepositoryKind::mercurial, reuse);
    QFuture<QString> diff =
        RepositoryBackend::of(RepositoryKind::mercurial).workingFileDiff(snapshot.files.first(), path);
    benchmark::DoNotOptimize(diff.result());
}

// Polls until the folder runs as many servers as wanted says, and a moment more, so that one still
// starting is ready.
void waitForServers(const QString& path, const std::function<bool(size_t)>& wanted) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!wanted(MercurialServersSeam::serverProcesses(path).size()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(300ms);
}

// The resident memory of a process in kilobytes, as /proc tells it.
long residentKilobytes(const QString& pid) {
    QFile status(QStringLiteral("/proc/") + pid + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// One repository under measurement: its model, refreshed once so that its servers run, and the pipe
// script's server.
struct Subject {
    Subject(std::string name, std::unique_ptr<ScratchRepository> built)
        : name(std::move(name))
        , repository(std::move(built)) {
        RepositoryBackend::repositorySelected(repository->repository());
        AppModelTaskSeam::setSelectedRepository(model, repository->repository());
        model.refresh();
        bench::settle(model);
        if (model.files().isEmpty() || model.diff().text.isEmpty() || model.presentedError())
            throw std::runtime_error("the first refresh of " + this->name + " showed no diff");
        QList<QStringList> commands = bench::mercurialSnapshotCommands();
        commands.append({"diff", "--git", "--", MercurialBackend::pathOperand(model.files().first().path)});
        pipe = std::make_unique<bench::WarmPipeCommands>(repository->path(), commands);
        std::printf("%s: %lld files changed, %lld changesets shown, first %s\n", this->name.c_str(),
                    qlonglong(model.files().size()), qlonglong(model.history().size()),
                    qPrintable(model.files().first().path));
    }

    // Selected, with the three servers a refresh of the selected repository finds.
    void select() {
        RepositoryBackend::repositorySelected(repository->repository());
        MercurialBackend::loadSnapshot(repository->path());
        waitForServers(repository->path(), [](size_t count) {
            return count == size_t(MercurialBackend::CommandServers::serversPerFolder);
        });
    }

    void registerRound(int round) {
        const std::string suffix = "/round:" + std::to_string(round);
        const auto add = [&](const std::string& what, std::function<void()> work) {
            benchmark::RegisterBenchmark((name + '.' + what + suffix).c_str(),
                                         [this, work](benchmark::State& state) {
                                             select();
                                             for (auto _ : state)
                                                 work();
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(5);
        };
        add("appRefresh", [this] {
            model.refresh();
            bench::settle(model);
        });
        add("backendRefresh", [this] { backendRefresh(repository->path()); });
        add("pipeCommands", [this] { pipe->run(); });
        benchmark::RegisterBenchmark((name + ".switchBack" + suffix).c_str(),
                                     [this](benchmark::State& state) {
                                         select();
                                         for (auto _ : state) {
                                             state.PauseTiming();
                                             RepositoryBackend::repositorySelected(elsewhere.repository());
                                             MercurialBackend::loadPaths(elsewhere.path());
                                             waitForServers(repository->path(),
                                                            [](size_t count) { return count <= 1; });
                                             RepositoryBackend::repositorySelected(repository->repository());
                                             state.ResumeTiming();
                                             backendRefresh(repository->path());
                                             state.PauseTiming();
                                             select();
                                             state.ResumeTiming();
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }

    void report(const bench::RunsReporter& reporter) const {
        std::printf("\n%s\n", name.c_str());
        for (const char* what : {".appRefresh", ".backendRefresh", ".pipeCommands", ".switchBack"})
            reporter.printFigures(name + what);
        std::printf("  the scripted commands, each:\n");
        pipe->printCommandMedians();
        reporter.printRatio(name + ".appRefresh", name + ".pipeCommands", "at most 1.50");
        reporter.printRatio(name + ".backendRefresh", name + ".pipeCommands", "at most 1.50");
        long servers = 0;
        const std::vector<pid_t> processes = MercurialServersSeam::serverProcesses(repository->path());
        for (const pid_t pid : processes)
            servers += residentKilobytes(QString::number(pid));
        std::printf("  the application's %zu servers: %ld MB resident in all\n", processes.size(),
                    servers / 1024);
    }

    std::string name;
    std::unique_ptr<ScratchRepository> repository;
    // Where the user goes for a moment in switchBack.
    ScratchRepository elsewhere{RepositoryKind::mercurial};
    test::SealedServices services;
    AppModel model{services.services()};
    std::unique_ptr<bench::WarmPipeCommands> pipe;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::printf("building the repositories...\n");
    std::unique_ptr<ScratchRepository> small = jqLike();
    std::unique_ptr<ScratchRepository> large = bench::mercurialManyFiles(20000, 2000);
    bench::measureAsAUserRuns();
    std::vector<std::unique_ptr<Subject>> subjects;
    subjects.push_back(std::make_unique<Subject>("jqLike", std::move(small)));
    subjects.push_back(std::make_unique<Subject>("manyFiles", std::move(large)));
    // Round by round the three alternate, so that a change in the machine's load meets each alike.
    for (int round = 1; round <= rounds; ++round) {
        for (const std::unique_ptr<Subject>& subject : subjects)
            subject->registerRound(round);
    }

    bench::RunsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::unique_ptr<Subject>& subject : subjects)
        subject->report(reporter);
    std::printf("the benchmark itself: %ld MB resident\n", residentKilobytes(QStringLiteral("self")) / 1024);
    return 0;
}
