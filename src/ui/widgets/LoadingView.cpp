/*
 * Animates a spinner, sets it above a line of text, and decides which page of a stack a list
 * column shows. The spinner's timer runs between show and hide and advances step, from which
 * paintEvent works out how faded each spoke is. For columns, listColumn reduces three flags to one
 * state and showListColumn turns that state into a page.
 */
#include "ui/widgets/LoadingView.h"

#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace tandril {
namespace {

constexpr int spokes = 12;

} // namespace

ProgressSpinner::ProgressSpinner(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(sizeHint());
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = qMin(width(), height()) / 2.0;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Counts how many ticks ago the spoke was the leading one; adding spokes keeps the
        // remainder from going negative. At step 2, spoke 5 has age (2 - 5 + 12) % 12 = 9 and
        // opacity 0.37. The leading spoke is opaque, and the oldest, at age 11, keeps 0.23.
        const int age = (step - spoke + spokes) % spokes;
        QColor color = SystemColors::primaryLabel(palette());
        color.setAlphaF(float(1.0 - 0.07 * age));
        painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(360.0 / spokes * spoke);
        // Negative y points up, so spoke 0 stands at twelve o'clock and later ones follow
        // clockwise.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

void ProgressSpinner::showEvent(QShowEvent*) {
    // One step every 80 ms makes a full turn of 12 steps in just under a second.
    timer.start(80, this);
}

void ProgressSpinner::hideEvent(QHideEvent*) {
    timer.stop();
}

void ProgressSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer.timerId())
        return;
    step = (step + 1) % spokes;
    update();
}

LoadingView::LoadingView(const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(new ProgressSpinner(this), 0, Qt::AlignHCenter);
    auto* label = new QLabel(text, this);
    label->setFont(TextStyles::callout());
    label->setAlignment(Qt::AlignCenter);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, SystemColors::secondaryLabel(palette()));
    label->setPalette(colors);
    layout->addWidget(label);
    layout->addStretch(1);
}

ListColumn listColumn(bool isSwitchingRepository, bool readFailed, bool hasEntries) {
    // The order of the tests sets the precedence: a switch hides a failure, and a failure hides
    // entries still held, so (false, true, true) gives failed.
    if (isSwitchingRepository)
        return ListColumn::loading;
    if (readFailed)
        return ListColumn::failed;
    return hasEntries ? ListColumn::list : ListColumn::empty;
}

void showListColumn(QStackedWidget& stack, ListColumn column, const ListColumnPages& pages) {
    switch (column) {
    case ListColumn::loading:
        stack.setCurrentWidget(pages.loading);
        return;
    case ListColumn::failed:
        stack.setCurrentWidget(pages.failed);
        return;
    case ListColumn::empty:
        stack.setCurrentWidget(pages.empty);
        return;
    case ListColumn::list:
        stack.setCurrentWidget(pages.list);
        return;
    }
}

} // namespace tandril
