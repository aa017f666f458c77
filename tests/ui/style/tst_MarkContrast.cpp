/*
 * Draws small marks (check boxes, status letters, a commit row's marker, radio buttons) into
 * off-screen images and checks by pixel contrast that they stand out from what they are drawn on.
 * The data function pairs palette names with Measure callbacks; the test turns the name into a
 * QPalette, runs the callback, and compares the returned Measured with SystemColors::markContrast.
 * Row marks go through drawRow() or CommitRow::paint(), window marks through a grabbed widget, and
 * strongest() reduces the pixels to one ratio. The mark style has to be installed before anything
 * is measured. A separate test checks SystemColors::legible() on plain colours.
 */
#include "model/Repository.h"
#include "ui/Palettes.h"
#include "ui/changes/ChangedFileRow.h"
#include "ui/changes/ChangedFilesModel.h"
#include "ui/history/ChangesetFilesList.h"
#include "ui/history/CommitRow.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <functional>

using namespace tandril;

namespace {

// The palettes a desktop hands the application: Fusion's own, Fusion's dark one, and Adwaita's colours as
// GTK itself draws them.
QPalette named(const QString& name) {
    if (name == QLatin1String("Fusion light"))
        return test::fusionPalette();
    if (name == QLatin1String("Fusion dark"))
        return test::fusionDarkPalette();
    if (name == QLatin1String("Adwaita light"))
        return test::paletteOf(QColor(0xf6, 0xf5, 0xf4), QColor(0x2e, 0x34, 0x36), Qt::white, Qt::black,
                               QColor(0x35, 0x84, 0xe4), Qt::white);
    if (name == QLatin1String("10.7 bar over Fusion dark")) {
        // What the Mac OS 10.7 look gives the bars (the tab header with its select-all box) in a dark
        // palette.
        QPalette bar = named(QStringLiteral("Fusion dark"));
        // Without a colour group, setColor changes the role for active, inactive and disabled
        // alike. Roles not set here, Highlight among them, keep their Fusion dark values.
        bar.setColor(QPalette::Window, QColor(216, 216, 216));
        bar.setColor(QPalette::Base, Qt::white);
        bar.setColor(QPalette::Button, QColor(239, 239, 239));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            bar.setColor(role, Qt::black);
        return bar;
    }
    // Reached by "Adwaita dark" and also by any name that matched no branch, so a misspelt entry
    // in `palettes` would be measured in these colours instead of failing.
    return test::paletteOf(QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xec), QColor(0x2d, 0x2d, 0x2d),
                           Qt::white, QColor(0x15, 0x53, 0x9e), Qt::white);
}

// These strings must match the ones compared in named(). They also become part of the test row
// titles.
const QStringList palettes{QStringLiteral("Fusion light"), QStringLiteral("Fusion dark"),
                           QStringLiteral("Adwaita light"), QStringLiteral("Adwaita dark"),
                           QStringLiteral("10.7 bar over Fusion dark")};

// The strongest contrast any pixel of the area has against the colour: what the eye finds of the mark.
qreal strongest(const QImage& image, const QRect& area, const QColor& against) {
    // 1 is the ratio of a colour to itself, so an empty area, or one filled with `against`,
    // reports no contrast at all.
    qreal best = 1;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence <=: a box 16
    // high with top 4 has bottom 19.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, SystemColors::contrastRatio(image.pixelColor(x, y), against));
    }
    // Being a maximum, this lets a one-pixel outline count in full even where the inside of the
    // mark equals the background; softer antialiased pixels do not lower it.
    return best;
}

constexpr int rowWidth = 320;

// One row of a list, drawn by its delegate as the list would: on the list's background, selected or not.
QImage drawRow(QStyledItemDelegate& delegate, QStandardItem* item, const QPalette& palette, bool selected) {
    QStandardItemModel rows;
    // The model takes ownership and deletes the item when this function returns, so callers must
    // pass a newly allocated item and not touch it afterwards.
    rows.appendRow(item);
    QListView list;
    list.setPalette(palette);
    QImage image(rowWidth, ChangedFileRow::height, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so pixels the delegate leaves alone need a known colour
    // before they are sampled.
    image.fill(palette.color(QPalette::Base));
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.widget = &list;
    option.showDecorationSelected =
        list.style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, &list);
    option.palette = palette;
    // In Qt's own item drawing, leaving out State_Active or State_Enabled selects the inactive or
    // disabled colour group, which could give other colours than the ones to be measured.
    option.state = QStyle::State_Enabled | QStyle::State_Active |
                   (selected ? QStyle::State_Selected : QStyle::State_None);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    QPainter painter(&image);
    delegate.paint(&painter, option, rows.index(0, 0));
    return image;
}

QStandardItem* fileItem(FileState state, bool ticked, bool takenByMerge = false) {
    auto* item = new QStandardItem(QStringLiteral("notes.txt"));
    item->setData(int(state), ChangedFilesModel::StateRole);
    item->setData(ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    item->setData(takenByMerge, ChangedFilesModel::TakenByMergeRole);
    return item;
}

// A mark measured in one drawing: the contrast of the mark against what it stands on, and for a filled box,
// of its tick against the fill.
struct Measured {
    qreal mark = 1;
    // Empty when there is no tick inside a fill; marksStandOut() then checks `mark` alone.
    std::optional<qreal> inner;
};

using Measure = std::function<Measured(const QPalette& palette, bool selected)>;

Measured tick(const QPalette& palette, bool selected, bool ticked, bool takenByMerge) {
    ChangedFileRowDelegate delegate;
    const QImage image =
        drawRow(delegate, fileItem(FileState::modified, ticked, takenByMerge), palette, selected);
    // The image is exactly one row, so its rectangle serves as the row's and the result needs no
    // translation before pixels are read.
    const QRect box = ChangedFileRow::checkboxRect(image.rect(), QApplication::style());
    // Between the box and the path: the row's own background.
    const QColor background = image.pixelColor(box.right() + 4, 2);
    Measured measured{strongest(image, box, background), std::nullopt};
    if (ticked) {
        // Above the tick, which runs from the middle of the left edge to near the top right corner.
        const QColor fill = image.pixelColor(box.center().x() - 1, box.top() + 2);
        // The inset of 2 keeps the box's outline and corners out, as their contrast with the fill
        // could hide a faint tick: a 16 by 16 box is searched over its inner 12 by 12.
        measured.inner = strongest(image, box.adjusted(2, 2, -2, -2), fill);
    }
    return measured;
}

Measured letter(const QPalette& palette, bool selected, FileState state, bool history) {
    ChangedFileRowDelegate changes;
    ChangesetFileRowDelegate files;
    // The delegates are of different classes, so one operand is cast to the shared base; the other
    // then converts to it and the reference binds to a local object without a copy.
    QStyledItemDelegate& delegate = history ? static_cast<QStyledItemDelegate&>(files) : changes;
    const QImage image = drawRow(delegate, fileItem(state, false), palette, selected);
    const QRect badge = ChangedFileRow::badgeRect(image.rect());
    // The background is sampled from the drawn row, just left of the badge, so a selected row is
    // compared with its actual highlight.
    return {strongest(image, badge, image.pixelColor(badge.left() - 2, 2)), std::nullopt};
}

Measured pushMarker(const QPalette& palette, bool selected) {
    Changeset changeset;
    changeset.node = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    changeset.summary = QStringLiteral("Fix the parser");
    changeset.author = QStringLiteral("Ann <ann@example.com>");
    changeset.date = QDateTime(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    changeset.bookmarks = {QStringLiteral("topic")};
    const CommitRow::Values row{changeset, true, {QStringLiteral("topic")}};
    QImage image(rowWidth, CommitRow::height(row, rowWidth), QImage::Format_ARGB32);
    const QColor background = SystemColors::rowBackground(palette, selected);
    image.fill(background);
    QPainter painter(&image);
    CommitRow::paint(painter, image.rect(), row, changeset.date, palette, selected);
    // The painter would otherwise still be active on the image while its pixels are read below.
    painter.end();
    const QList<QRect> markers = CommitRow::markerRects(image.rect(), row);
    // Without a marker the result is 1, so a row that lays out none fails the test rather than
    // passing unmeasured.
    return {markers.isEmpty() ? 1 : strongest(image, markers.first(), background), std::nullopt};
}

// A box or a radio button of the window, on the window's background.
template <typename Button>
Measured windowMark(const QPalette& palette, bool on) {
    QWidget window;
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* button = new Button(&window);
    button->setChecked(on);
    button->adjustSize();
    // Four pixels of window remain on each side of the button: a 20 by 18 hint gives a 28 by 26
    // window with the button at (4, 4).
    window.resize(button->sizeHint() + QSize(8, 8));
    button->move(4, 4);
    const QImage image = window.grab().toImage();
    const QColor background = palette.color(QPalette::Window);
    QStyleOptionButton option;
    option.initFrom(button);
    // The style answers in the button's own coordinates, while the image covers the window, so the
    // rectangle is moved by the button's position: (0, 1) becomes (4, 5).
    const QRect indicator =
        button->style()
            ->subElementRect(std::is_same_v<Button, QCheckBox> ? QStyle::SE_CheckBoxIndicator
                                                               : QStyle::SE_RadioButtonIndicator,
                             &option, button)
            .translated(button->pos());
    return {strongest(image, indicator, background), std::nullopt};
}

} // namespace

// Lets QtTest store the std::function in a data column and fetch it again. The macro must stand
// outside any namespace and before the first such use.
Q_DECLARE_METATYPE(Measure)

class MarkContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the test functions, so the installation precedes all drawing;
    // tick() and windowMark() take their geometry from the style in force.
    void initTestCase() { MarkStyle::install(); }

    // Every small mark stands out by 3:1 or more from what it stands on, in each palette, on a selected row
    // and on one that is not; a filled box's tick as much from the box.
    void marksStandOut_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Measure>("measure");
        // Each lambda fixes one variant of a mark and leaves palette and selection open, so that
        // all share one signature and can be crossed with both.
        const QList<std::pair<const char*, Measure>> marks{
            {"unticked box", [](const QPalette& p, bool s) { return tick(p, s, false, false); }},
            {"ticked box", [](const QPalette& p, bool s) { return tick(p, s, true, false); }},
            {"box a merge takes", [](const QPalette& p, bool s) { return tick(p, s, true, true); }},
            {"modified", [](const QPalette& p, bool s) { return letter(p, s, FileState::modified, false); }},
            {"added", [](const QPalette& p, bool s) { return letter(p, s, FileState::added, false); }},
            {"removed", [](const QPalette& p, bool s) { return letter(p, s, FileState::removed, false); }},
            {"untracked",
             [](const QPalette& p, bool s) { return letter(p, s, FileState::untracked, false); }},
            {"unresolved",
             [](const QPalette& p, bool s) { return letter(p, s, FileState::unresolved, false); }},
            {"history modified",
             [](const QPalette& p, bool s) { return letter(p, s, FileState::modified, true); }},
            {"history unresolved",
             [](const QPalette& p, bool s) { return letter(p, s, FileState::unresolved, true); }},
            {"needs-push marker", [](const QPalette& p, bool s) { return pushMarker(p, s); }},
        };
        // Each palette yields 11 marks times 2 selection states plus 4 window marks, 26 rows, so
        // the five palettes make 130.
        for (const QString& palette : palettes) {
            for (const bool selected : {false, true}) {
                for (const auto& [name, measure] : marks) {
                    QTest::addRow("%s, %s, %s", qPrintable(palette), selected ? "selected" : "not selected",
                                  name)
                        << palette << selected << measure;
                }
            }
            // A window has no selected state, so the column gets false and the lambda ignores it.
            // The explicit Measure matters: the streamed value's type must be the column's, and a
            // bare lambda has a type of its own.
            QTest::addRow("%s, window, unticked box", qPrintable(palette))
                << palette << false
                << Measure([](const QPalette& p, bool) { return windowMark<QCheckBox>(p, false); });
            QTest::addRow("%s, window, ticked box", qPrintable(palette))
                << palette << false
                << Measure([](const QPalette& p, bool) { return windowMark<QCheckBox>(p, true); });
            QTest::addRow("%s, window, radio button off", qPrintable(palette))
                << palette << false
                << Measure([](const QPalette& p, bool) { return windowMark<QRadioButton>(p, false); });
            QTest::addRow("%s, window, radio button on", qPrintable(palette))
                << palette << false
                << Measure([](const QPalette& p, bool) { return windowMark<QRadioButton>(p, true); });
        }
    }
    void marksStandOut() {
        QFETCH(QString, palette);
        QFETCH(bool, selected);
        QFETCH(Measure, measure);
        const Measured measured = measure(named(palette), selected);
        QVERIFY2(measured.mark >= SystemColors::markContrast, qPrintable(QString::number(measured.mark)));
        if (measured.inner)
            QVERIFY2(*measured.inner >= SystemColors::markContrast,
                     qPrintable(QString::number(*measured.inner)));
    }

    // A colour that already stands out stays as it is; one that does not moves only as far as it must.
    void legibleMovesOnlyAsFarAsNeeded() {
        // By the WCAG formula this blue has about 4.0:1 on white and must come back unchanged,
        // while the orange below has about 2.2:1 and has to be adjusted.
        const QColor blue(0, 122, 255);
        QCOMPARE(SystemColors::legible(blue, Qt::white), blue);
        const QColor orange = SystemColors::legible(QColor(255, 149, 0), Qt::white);
        QVERIFY(SystemColors::contrastRatio(orange, Qt::white) >= 3.0);
        // The upper bound catches overshooting: plain black would meet the 3.0 minimum too, but at
        // 21. The next check rules out grey, whose red and blue are equal.
        QVERIFY(SystemColors::contrastRatio(orange, Qt::white) < 3.1);
        QVERIFY(orange.red() > orange.blue());
        // Pins the scale of the ratio: (1 + 0.05) / (0 + 0.05) = 21, rounded to absorb
        // floating-point error.
        QCOMPARE(qRound(SystemColors::contrastRatio(Qt::black, Qt::white)), 21);
    }
};

QTEST_MAIN(MarkContrastTest)
#include "tst_MarkContrast.moc"
