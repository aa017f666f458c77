/*
 * Maps a file's state to a letter, a colour and a help text, and draws the letter. The mappings
 * and paint() are static, so a list can draw the badge in its rows without a widget. The widget's
 * own paintEvent() goes through the same paint(), so both ways give the same look.
 */
#include "ui/widgets/StatusBadge.h"

#include "ui/style/TextStyles.h"

#include <QPainter>

namespace tandril {

StatusBadge::StatusBadge(FileState state, QWidget* parent)
    : QWidget(parent)
    , fileState(state) {
    setToolTip(helpText(state));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void StatusBadge::setState(FileState state) {
    fileState = state;
    setToolTip(helpText(state));
    // A repaint is enough: the size hint depends on the font and the fixed column, not on the
    // state.
    update();
}

QString StatusBadge::letter(FileState state) {
    return rawValue(state);
}

NamedColor StatusBadge::color(FileState state) {
    switch (state) {
    case FileState::modified:
    case FileState::ignored:
    case FileState::clean:
        return NamedColor::blue;
    case FileState::added:
    case FileState::untracked:
        return NamedColor::green;
    case FileState::removed:
    case FileState::missing:
        return NamedColor::red;
    case FileState::unresolved:
        return NamedColor::orange;
    }
    // Reached only by a value outside the cases above; the switch has no default, so a compiler
    // can warn when a new state is left out.
    return NamedColor::blue;
}

QColor StatusBadge::letterColor(FileState state, const QPalette& palette, const QColor& background) {
    // On the selection the letter takes the selection's text colour, as the row's path does.
    const QColor mark = background == palette.color(QPalette::Highlight)
                            ? palette.color(QPalette::HighlightedText)
                            : SystemColors::named(color(state), palette);
    // Applied to both choices, so even the selection's text colour passes through the legibility
    // step.
    return SystemColors::legible(mark, background);
}

QString StatusBadge::helpText(FileState state) {
    switch (state) {
    case FileState::modified:
        return QStringLiteral("Modified");
    case FileState::added:
        return QStringLiteral("Added");
    case FileState::removed:
        return QStringLiteral("Removed");
    case FileState::missing:
        return QStringLiteral("Missing");
    case FileState::untracked:
        return QStringLiteral("Untracked");
    case FileState::ignored:
        return QStringLiteral("Ignored");
    case FileState::clean:
        return QStringLiteral("Clean");
    case FileState::unresolved:
        return QStringLiteral("Unresolved");
    }
    return {};
}

QFont StatusBadge::font() {
    const QFont caption = TextStyles::caption();
    return TextStyles::monospaced(caption.pixelSize(), QFont::Bold);
}

void StatusBadge::paint(QPainter& painter, const QRect& rect, FileState state, const QPalette& palette,
                        const QColor& background) {
    // The painter may be a list's own, so the font and pen set here are undone before returning.
    painter.save();
    painter.setFont(font());
    painter.setPen(letterColor(state, palette, background));
    // `width` is the class constant here, not QWidget::width(): a rectangle 200 wide starting at
    // 10 gets its letter centred in the 18 from 10 on.
    painter.drawText(QRect(rect.left(), rect.top(), width, rect.height()), Qt::AlignCenter, letter(state));
    painter.restore();
}

QSize StatusBadge::sizeHint() const {
    return {width, QFontMetrics(font()).height()};
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), fileState, palette(), palette().color(backgroundRole()));
}

} // namespace tandril
