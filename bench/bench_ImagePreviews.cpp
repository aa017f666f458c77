// The memory a 5000 × 5000 picture's preview keeps while the diff pane shows it (the model's picture and the
// pane's copy on screen), for a working file and for the same picture in a commit, and the most taken on the
// way; and the time from the refresh that lists the file to its preview.
#include "OffscreenBenchmarkMain.h"
#include "ProcessMemory.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "ui/diff/DiffView.h"

#include <QCoreApplication>
#include <QThread>

#include <malloc.h>

namespace {

using namespace tandril;

constexpr int pictureSide = 5000;

struct Fixture {
    test::ScratchRepository repository{RepositoryKind::git};

    Fixture() {
        repository.write(QStringLiteral("committed.png"), test::pngImage(QSize(pictureSide, pictureSide)));
        repository.commitAll(QStringLiteral("Picture"));
        repository.write(QStringLiteral("working.png"),
                         test::pngImage(QSize(pictureSide, pictureSide), QColor(Qt::red)));
    }
};

bool waitForPreview(const AppModel& model) {
    for (int turn = 0; turn < 60000 && !model.previewImage(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!model.previewImage())
            QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return model.previewImage().has_value();
}

void previewMemory(benchmark::State& state, bool committed) {
    static Fixture fixture;
    double settledMB = 0;
    double peakMB = 0;
    double pictureMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::SealedServices services;
        auto model = std::make_unique<AppModel>(services.services());
        auto view = std::make_unique<DiffView>(*model, services.defaults(), QString());
        view->resize(1200, 900);
        view->show();
        AppModelTaskSeam::setSelectedRepository(*model, fixture.repository.repository());
        // The tab's first file is shown once the refresh has listed it: on the History tab, the commit's.
        model->setTab(committed ? WorkspaceTab::history : WorkspaceTab::changes);
        QCoreApplication::processEvents();
        malloc_trim(0);
        const qint64 before = bench::statusKilobytes("VmRSS:");
        const bool peakKnown = bench::resetPeak();
        state.ResumeTiming();
        model->refresh();
        const bool shown = waitForPreview(*model);
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("no preview was shown");
            break;
        }
        pictureMB = double(model->previewImage()->image.sizeInBytes()) / (1024 * 1024);
        settledMB = double(bench::statusKilobytes("VmRSS:") - before) / 1024;
        peakMB = peakKnown ? double(bench::statusKilobytes("VmHWM:") - before) / 1024 : -1;
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
    // What the shown preview keeps, and the most its load took on the way; and the decoded picture's own
    // bytes, which the allocator may place in memory the process already holds.
    state.counters["pictureMB"] = pictureMB;
    state.counters["settledMB"] = settledMB;
    state.counters["peakMB"] = peakMB;
}

void BM_WorkingPicturePreview(benchmark::State& state) {
    previewMemory(state, false);
}

void BM_CommittedPicturePreview(benchmark::State& state) {
    previewMemory(state, true);
}

BENCHMARK(BM_WorkingPicturePreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CommittedPicturePreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return tandril::bench::runOffscreenBenchmarks(argc, argv);
}
