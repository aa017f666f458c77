#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace tandril::bench {

// The main() of every benchmark that draws widgets: an offscreen application, then the registered runs.
inline int runOffscreenBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tandril::bench
