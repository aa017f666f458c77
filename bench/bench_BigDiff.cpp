// What the diff of a commit that adds a 135 MB text file costs the application: a real AppModel on the
// History tab, with the two diff panes of the window (the Changes tab's and the History tab's) bound to
// its diff as the window binds them, loads the file's diff until both panes have it and the shown one has
// painted its rows ("show", the time), then the user goes back to the Changes tab of a clean working copy.
// Counters, in MB: the process's resident memory with the model and panes made and nothing loaded
// ("baseRSS"), before each load ("startRSS": after the repository's first load, as the newest entry opens
// on the big file, and the repetitions before), its peak while the diff loads and shows ("peakRSS"), what
// stays once the user has left it ("settledRSS"), and the diff's own size ("diffMB", in characters, which
// are bytes in this ASCII text). The file has 2.25 million lines of 59 characters and a line feed, as a log
// or a generated source. git's own memory is not counted here: measure it with /usr/bin/time -v git show.

#include "OffscreenBenchmarkMain.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "ui/diff/DiffView.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace tandril;
using tandril::test::ScratchRepository;

namespace {

constexpr qint64 lineCount = 2'250'000;

// Resident memory in MB as /proc tells it: "VmRSS" now, "VmHWM" the peak since the last reset.
double memoryMB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts "VmHWM" afresh at the resident memory of now.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the event loop until done() holds, as the application's would between the user's steps.
void waitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

// A Git repository whose one commit after the first adds the big file.
std::unique_ptr<ScratchRepository> repositoryWithBigFile() {
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::git);
    repository->write(QStringLiteral("README"), "small\n");
    repository->commitAll(QStringLiteral("First"));
    QByteArray content;
    content.reserve(lineCount * 60);
    for (qint64 line = 0; line < lineCount; ++line) {
        QByteArray text = "line " + QByteArray::number(line) + ": the quick brown fox jumps over the dog";
        text.append(QByteArray(59 - text.size(), '.'));
        content += text + '\n';
    }
    repository->write(QStringLiteral("big.log"), content);
    repository->commitAll(QStringLiteral("Add the big file"));
    return repository;
}

// Back to the Changes tab of a clean working copy, whose pane then shows nothing.
void leaveDiff(AppModel& model) {
    model.setTab(WorkspaceTab::changes);
    model.reloadWorkingFileSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitUntil([&] { return model.activity().isEmpty(); });
}

void BM_BigAddedFileDiff(benchmark::State& state) {
    // Made once for all repetitions.
    static const std::unique_ptr<ScratchRepository> repository = repositoryWithBigFile();
    test::SealedServices services;
    AppModel model{services.services()};
    DiffView changesPane(model, services.defaults(), QStringLiteral("No file selected"));
    DiffView historyPane(model, services.defaults(), QStringLiteral("No file selected"));
    for (DiffView* pane : {&changesPane, &historyPane}) {
        QObject::connect(&model, &AppModel::diffChanged, pane,
                         [&model, pane] { pane->setDocument(model.diff()); });
        pane->resize(1200, 800);
    }
    historyPane.show();
    const double base = memoryMB("VmRSS:");
    model.setTab(WorkspaceTab::history);
    AppModelTaskSeam::setSelectedRepository(model, repository->repository());
    model.refresh();
    waitUntil([&] { return model.activity().isEmpty() && !model.changesetFiles().isEmpty(); });
    const Changeset newest = model.history().first();
    const WorkingFile big{QStringLiteral("big.log"), FileState::added};
    leaveDiff(model);

    double start = 0;
    double peak = 0;
    double settled = 0;
    double diffSize = 0;
    for (auto _ : state) {
        model.setTab(WorkspaceTab::history);
        start = memoryMB("VmRSS:");
        resetPeak();
        const auto began = std::chrono::steady_clock::now();
        model.selectChangesetFile(big, newest);
        waitUntil([&] { return model.activity().isEmpty() && model.diff().unifiedLines.size() > 1000; });
        historyPane.grab();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        peak = memoryMB("VmHWM:");
        diffSize = double(model.diff().text.size()) / (1024.0 * 1024.0);
        leaveDiff(model);
        settled = memoryMB("VmRSS:");
    }
    state.counters["baseRSS"] = base;
    state.counters["startRSS"] = start;
    state.counters["peakRSS"] = peak;
    state.counters["settledRSS"] = settled;
    state.counters["diffMB"] = diffSize;
}
BENCHMARK(BM_BigAddedFileDiff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    return tandril::bench::runOffscreenBenchmarks(argc, argv);
}
