// The branch picker over 5,000 branches and the history list of 250 entries: filtering, rebuilding
// the rows and drawing them must fit in one frame (16 ms).

#include "OffscreenBenchmarkMain.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ModelFixture.h"
#include "ui/history/HistoryList.h"
#include "ui/toolbar/BranchPickerPopover.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tandril;

namespace {

// A fixed moment in UTC from which the branch and history dates are counted back, and which the
// sections and the panel's clock take as the present, so the ages are the same wherever and
// whenever the benchmark runs.
const QDateTime now(QDate(2024, 3, 20), QTime(12, 0, 0), Qt::UTC);

// Names like a busy repository's: prefixes, numbers, a third without a date of their own.
QList<Bookmark> branches(int count) {
    const QStringList prefixes{"feature/", "fix/", "release/", "spike-", "users/ann/"};
    QList<Bookmark> result;
    result.reserve(count);
    for (int index = 0; index < count; ++index) {
        Bookmark bookmark;
        bookmark.name = prefixes[index % prefixes.size()] + QStringLiteral("topic-%1").arg(index);
        bookmark.node = QStringLiteral("%1").arg(index, 40, 16, QLatin1Char('0'));
        // Every third branch keeps the default, invalid date; the others go back just under an
        // hour per index, so index 1 is dated 11:00:29 on the same day.
        if (index % 3 != 0)
            bookmark.date = now.addSecs(-qint64(index) * 3571);
        bookmark.active = index == 42;
        result.append(bookmark);
    }
    // Comes on top of count, so branches(5000) returns 5,001 entries.
    Bookmark main;
    main.name = QStringLiteral("main");
    main.node = QStringLiteral("f").repeated(40);
    result.append(main);
    return result;
}

QList<Changeset> history(int count) {
    QList<Changeset> result;
    for (int index = 0; index < count; ++index) {
        Changeset changeset;
        // Nodes go up in steps of three, so entries share them with the branches that have no
        // date: entry 1 has the node of branch 3, and entry 249 that of branch 747. Undated
        // branches from 750 on match no entry.
        changeset.node = QStringLiteral("%1").arg(index * 3, 40, 16, QLatin1Char('0'));
        changeset.summary = QStringLiteral("Change number %1 of the parser and its tests").arg(index);
        changeset.author = QStringLiteral("Ann Example <ann@example.com>");
        changeset.date = now.addSecs(-qint64(index) * 7200);
        // 25 of 250 entries carry names; a multiple of ten is also one of five, so
        // feature/topic-10 is a name that branches() makes too.
        if (index % 10 == 0)
            changeset.bookmarks = {QStringLiteral("feature/topic-%1").arg(index), QStringLiteral("main")};
        result.append(changeset);
    }
    return result;
}

void render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// The sections alone, and the sections turned into the list's rows, per filter text.
void BM_BranchPickerFilterAndRebuild(benchmark::State& state, const QString& filter) {
    const QList<Bookmark> bookmarks = branches(5000);
    const QList<Changeset> entries = history(250);
    BranchPickerListModel rows;
    for (auto _ : state) {
        const BranchPickerSections sections =
            BranchPicker::sections(bookmarks, entries, QStringLiteral("main"), filter, now);
        rows.setRows(sections, true, now);
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.counters["rows"] = rows.rowCount();
}
BENCHMARK_CAPTURE(BM_BranchPickerFilterAndRebuild, no_filter, QString())->Unit(benchmark::kMillisecond);
// 1,111 of the branch names contain this text: those numbered 1, 10 to 19, 100 to 199 and 1000 to
// 1999.
BENCHMARK_CAPTURE(BM_BranchPickerFilterAndRebuild, filter_topic_1, QStringLiteral("topic-1"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BranchPickerFilterAndRebuild, filter_nothing, QStringLiteral("zzz"))
    ->Unit(benchmark::kMillisecond);

// One keystroke as the user sees it: the field's text changes, the panel rebuilds and draws.
void BM_BranchPickerKeystrokeAndDraw(benchmark::State& state) {
    BranchPickerPopover panel({true, branches(5000), history(250), QStringLiteral("main")}, {}, {});
    panel.setClock([] { return now; });
    panel.show();
    // Each text differs from the one before, also when the cycle starts again, so no iteration
    // sets the text already there; the empty one brings back the unfiltered list.
    const QStringList typed{QStringLiteral("f"), QStringLiteral("fe"), QStringLiteral("fea"), QString()};
    qsizetype step = 0;
    for (auto _ : state) {
        panel.setFilter(typed[step++ % typed.size()]);
        // A list view may put its layout off until the event loop runs, and none runs here, so the
        // layout is forced into the timed step.
        panel.listView()->doItemsLayout();
        render(panel);
    }
}
BENCHMARK(BM_BranchPickerKeystrokeAndDraw)->Unit(benchmark::kMillisecond);

// The history list of 250 entries: rebuilt from a new history, laid out and drawn.
void BM_HistoryListRebuildAndDraw(benchmark::State& state) {
    // The order of these declarations matters: the list uses the model and the model the services,
    // and they are destroyed in reverse.
    test::SealedServices services;
    AppModel model(services.services());
    AppModelTaskSeam::setSelectedRepository(model,
                                            Repository{QStringLiteral("/tmp/bench"), RepositoryKind::git});
    const QList<Changeset> entries = history(250);
    HistoryList list(model);
    list.resize(360, 700);
    list.show();
    for (auto _ : state) {
        AppModelTaskSeam::setHistory(model, entries);
        list.doItemsLayout();
        render(list);
    }
}
BENCHMARK(BM_HistoryListRebuildAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tandril::bench::runOffscreenBenchmarks(argc, argv);
}
