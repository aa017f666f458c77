// The memory that repository icons take from the start on, for six icons picked from 5000 × 5000 pictures
// (as a camera's photographs are), stored as picked; and the time the start spends reading them.
#include "ProcessMemory.h"
#include "state/AppModel.h"
#include "support/LargePictures.h"
#include "support/ModelFixture.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using namespace tandril;

constexpr int iconCount = 6;
constexpr int pictureSide = 5000;

struct Fixture {
    Fixture() {
        test::sealEnvironment();
        const QDir folder(AppModel::repositoryIconsDirectory(true));
        QMap<QString, QString> files;
        for (int index = 0; index < iconCount; ++index) {
            const QString name = QStringLiteral("PICTURE-%1.png").arg(index);
            test::writeFile(folder.filePath(name), test::pngImage(QSize(pictureSide, pictureSide),
                                                                  QColor::fromHsv(index * 60, 200, 200)));
            files.insert(QStringLiteral("/work/repository-%1").arg(index), name);
        }
        services.defaults().setStringMap(AppModel::repositoryIconFilesKey, files);
    }
    test::ScriptedServices services;
};

void BM_SixLargeIconsAtStart(benchmark::State& state) {
    static Fixture fixture;
    double settledMB = 0;
    double peakMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const qint64 before = bench::statusKilobytes("VmRSS:");
        const bool peakKnown = bench::resetPeak();
        state.ResumeTiming();
        std::unique_ptr<AppModel> model = fixture.services.makeModel();
        state.PauseTiming();
        if (model->repositoryIcons().size() != iconCount)
            state.SkipWithError("not every icon was read");
        settledMB = double(bench::statusKilobytes("VmRSS:") - before) / 1024;
        peakMB = peakKnown ? double(bench::statusKilobytes("VmHWM:") - before) / 1024 : -1;
        model.reset();
        state.ResumeTiming();
    }
    // What the icons keep while the program runs, and the most the start took on the way.
    state.counters["settledMB"] = settledMB;
    state.counters["peakMB"] = peakMB;
}

BENCHMARK(BM_SixLargeIconsAtStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
