// Opening and scrolling a long diff in both layouts: the time to the first paint, and the time of one
// scroll step of a whole viewport. Both should not depend on the document's length.
#include "OffscreenBenchmarkMain.h"
#include "ui/diff/SplitDiff.h"
#include "ui/diff/UnifiedDiff.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace tandril;

namespace {

const PresentedDiffDocument& document(qint64 rows) {
    static std::map<qint64, PresentedDiffDocument> documents;
    auto found = documents.find(rows);
    if (found != documents.end())
        return found->second;
    PresentedDiffDocument made;
    made.unifiedLines.reserve(rows);
    made.splitLines.reserve(rows);
    const QString texts[] = {
        QStringLiteral(" unchanged line of the generated file, with some words in it"),
        QStringLiteral("-removed line of the generated file"),
        QStringLiteral("+added line of the generated file, a little longer than the removed")};
    for (qint64 row = 0; row < rows; ++row) {
        const int kind = int(row % 3);
        PresentedDiffLine line{row, texts[kind], row + 1, row + 2,
                               kind == 0 ? DiffLineKind::context
                                         : (kind == 1 ? DiffLineKind::deletion : DiffLineKind::addition)};
        made.unifiedLines.append(line);
        made.splitLines.append({row, row, row, false});
    }
    return documents.emplace(rows, std::move(made)).first->second;
}

std::unique_ptr<DiffRowsView> openView(bool split, qint64 rows) {
    std::unique_ptr<DiffRowsView> view;
    if (split) {
        auto splitView = std::make_unique<SplitDiff>();
        splitView->setRows(document(rows).splitLines, document(rows).unifiedLines);
        view = std::move(splitView);
    } else {
        auto unifiedView = std::make_unique<UnifiedDiff>();
        unifiedView->setLines(document(rows).unifiedLines);
        view = std::move(unifiedView);
    }
    view->resize(1000, 800);
    return view;
}

// Draws the viewport alone, without the scroll bars, into an image the caller reuses, so
// allocating it is not timed.
void paint(DiffRowsView& view, QImage& target) {
    view.viewport()->render(&target);
}

void firstPaint(benchmark::State& state) {
    const bool split = state.range(0) == 1;
    const qint64 rows = state.range(1);
    // Fills the cache before timing starts; otherwise the first iteration could also pay for
    // making up to a million rows.
    document(rows);
    QImage target(1000, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto view = openView(split, rows);
        paint(*view, target);
        benchmark::DoNotOptimize(target.bits());
    }
}

void scrollStep(benchmark::State& state) {
    const bool split = state.range(0) == 1;
    const qint64 rows = state.range(1);
    auto view = openView(split, rows);
    QImage target(1000, 800, QImage::Format_ARGB32_Premultiplied);
    // The first paint is done untimed, so its one-time work does not count as scrolling.
    paint(*view, target);
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Goes back to the top when a whole page would pass the end: with value 900, page step 200
        // and maximum 1,000, next is 1,100 and the bar is set to 0.
        bar->setValue(next > bar->maximum() ? 0 : next);
        paint(*view, target);
        benchmark::DoNotOptimize(target.bits());
    }
}

void layouts(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"split", "rows"});
    for (int split : {0, 1}) {
        // The benchmarks read split from range(0) and rows from range(1), so this order must stay.
        // The two lengths are a hundredfold apart, which shows whether the time grows with the
        // document.
        for (int rows : {10000, 1000000})
            benchmark->Args({split, rows});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(firstPaint)->Apply(layouts);
BENCHMARK(scrollStep)->Apply(layouts);

int main(int argc, char** argv) {
    return tandril::bench::runOffscreenBenchmarks(argc, argv);
}
