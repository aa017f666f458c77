// What a refresh that finds nothing changed costs the main thread with the window's views in place: a
// Mercurial and a Git repository of 400 commits (the history shows 250) with three files modified, shown in
// a repository workspace of 1200 × 800 on the Changes or the History tab, refreshed again and again while
// nothing changes on disk. The figure is the main thread's own processor time per refresh
// (CLOCK_THREAD_CPUTIME_ID): from the call to refresh() until its result, the loads it starts and the
// layouts they ask for have all been handled; the tools' and the pool's time is not in it.

#include "SnapshotBenchmarks.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "ui/window/RepositoryWorkspace.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

using namespace tandril;
using tandril::test::ScratchRepository;

namespace {

std::unique_ptr<ScratchRepository> mercurialRepository() {
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::mercurial);
    repository->hg({"debugbuilddag", "-n", "+400"});
    repository->hg({"update", "-q", "tip"});
    for (const char* name : {"nf10", "nf20", "nf30"})
        repository->write(QString::fromUtf8(name), "changed\n");
    return repository;
}

std::unique_ptr<ScratchRepository> gitRepository() {
    QByteArray stream;
    for (int commit = 0; commit < 400; ++commit) {
        stream += "commit refs/heads/main\ncommitter Developer <dev@example.com> " +
                  QByteArray::number(1400000000 + qint64(commit) * 3600) + " +0000\n";
        bench::appendImportData(stream, "Change number " + QByteArray::number(commit) + "\n");
        stream += "M 644 inline file" + QByteArray::number(commit % 50) + ".txt\n";
        bench::appendImportData(stream, "line " + QByteArray::number(commit) + '\n');
        stream += '\n';
    }
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::git);
    test::runTool(QStringLiteral("git"), {"fast-import", "--quiet"}, repository->path(), stream);
    repository->git({"reset", "-q", "--hard", "main"});
    for (const char* name : {"file10.txt", "file20.txt", "file30.txt"})
        repository->write(QString::fromUtf8(name), "changed\n");
    return repository;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Until the refresh and the loads it started have ended, and the layouts they posted have run.
void settle(AppModel& model) {
    bench::settle(model);
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

struct Subject {
    Subject(std::string name, std::unique_ptr<ScratchRepository> built)
        : name(std::move(name))
        , repository(std::move(built)) {
        AppModelTaskSeam::setRepositories(model, {repository->repository()});
        AppModelTaskSeam::setSelectedRepository(model, repository->repository());
        workspace =
            std::make_unique<RepositoryWorkspace>(model, services.defaults(), repository->repository());
        workspace->resize(1200, 800);
        workspace->show();
        model.refresh();
        settle(model);
        if (model.history().size() != 250 || model.files().size() != 3 || model.presentedError())
            throw std::runtime_error("the first refresh of " + this->name + " did not show the repository");
    }

    void registerTab(WorkspaceTab tab) {
        const std::string label = name + (tab == WorkspaceTab::changes ? ".changesTab" : ".historyTab");
        benchmark::RegisterBenchmark(label.c_str(),
                                     [this, tab](benchmark::State& state) {
                                         model.setTab(tab);
                                         settle(model);
                                         model.refresh();
                                         settle(model);
                                         for (auto _ : state) {
                                             const double start = threadSeconds();
                                             model.refresh();
                                             settle(model);
                                             state.SetIterationTime(threadSeconds() - start);
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(20)
            ->Repetitions(5)
            ->ReportAggregatesOnly(false);
    }

    std::string name;
    std::unique_ptr<ScratchRepository> repository;
    test::SealedServices services;
    AppModel model{services.services()};
    std::unique_ptr<RepositoryWorkspace> workspace;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<ScratchRepository> mercurial = mercurialRepository();
    std::unique_ptr<ScratchRepository> git = gitRepository();
    bench::measureAsAUserRuns();
    Subject mercurialSubject("mercurial", std::move(mercurial));
    Subject gitSubject("git", std::move(git));
    for (Subject* subject : {&mercurialSubject, &gitSubject}) {
        subject->registerTab(WorkspaceTab::changes);
        subject->registerTab(WorkspaceTab::history);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
