/*
 * Draws the title bar's flat buttons and keeps the repository icon, the repository menu and the
 * branch picker in step with one set of values. New values enter through setValues, which drops
 * equal ones, and reach the widgets through applyValues. Choices travel the other way: a menu
 * entry or the picker queues its callback, which runs once the click has unwound. The picker
 * pointer is also the record of whether the picker is open, so opening and closing both go through
 * setShowingBranchPicker.
 */
#include "ui/toolbar/ToolbarTitleControls.h"

#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/style/Marks.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/toolbar/BranchPickerPopover.h"
#include "ui/widgets/MenuText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tandril {
namespace {

constexpr int chevronSize = 8;
constexpr int symbolSize = 14;

// Hands a call to the next turn of the main event loop, after the current click or menu event.
void onNextTurn(std::function<void()> call) {
    // The application object is the context, so the call still runs if the widget that queued it
    // is deleted in the meantime. Calls handed in here therefore carry copies of what they need
    // and do not capture the widget.
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

QFont semibold(QFont font) {
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

TitleBarButton::TitleBarButton(const QString& symbol, int gap, QFont font, QWidget* parent)
    : QAbstractButton(parent)
    , leadingSymbol(symbol)
    , spacing(gap) {
    setFont(font);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the button, while a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void TitleBarButton::setTitle(const QString& title) {
    setText(title);
    // setText has just derived a shortcut from any "&" in the title, so the reset must follow it.
    // Otherwise a branch named "a&b" could answer to Alt+B.
    setShortcut(QKeySequence());
    updateGeometry();
}

QSize TitleBarButton::sizeHint() const {
    // Mirrors the steps of paintEvent, and the two must change together. The last 8 is a margin of
    // 4 on each side. With a symbol, a gap of 5 and text 50 wide, this gives 50 + 5 + 8 + 8 + 14 +
    // 5 = 90; painting starts at 4 and the chevron ends at 86.
    int width = fontMetrics().horizontalAdvance(text()) + spacing + chevronSize + 8;
    if (!leadingSymbol.isEmpty())
        width += symbolSize + spacing;
    return {width, qMax(fontMetrics().height(), symbolSize) + 8};
}

void TitleBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering || isDown())
        painter.fillRect(rect(), SystemColors::secondaryFill(palette(), isDown() ? 0.18 : 0.1));
    const QColor foreground = SystemColors::primaryLabel(palette());
    const qreal ratio = devicePixelRatioF();
    int x = 4;
    if (!leadingSymbol.isEmpty()) {
        painter.drawPixmap(x, (height() - symbolSize) / 2,
                           Symbols::pixmap(leadingSymbol, symbolSize, foreground, ratio));
        x += symbolSize + spacing;
    }
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.setPen(foreground);
    // Without Qt::TextShowMnemonic among the flags, drawText shows an "&" as it is.
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth + spacing;
    painter.drawPixmap(x, (height() - chevronSize) / 2,
                       Symbols::pixmap(QStringLiteral("chevron.down"), chevronSize, foreground, ratio));
    if (Marks::showsFocus(*this))
        Marks::paintFocusRing(painter, rect(), palette(), palette().color(QPalette::Window));
}

void TitleBarButton::enterEvent(QEnterEvent* event) {
    hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TitleBarButton::leaveEvent(QEvent* event) {
    hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ToolbarTitleControls::ToolbarTitleControls(AppModel& appModel, Values values, Callbacks given,
                                           QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , shown(std::move(values))
    , callbacks(std::move(given))
    , icon(new QLabel)
    , repositoryMenuButton(new TitleBarButton(QString(), 4, semibold(QApplication::font())))
    , menu(new QMenu(this))
    , branch(new TitleBarButton(QStringLiteral("arrow.triangle.branch"), 5, QApplication::font())) {
    icon->setFixedSize(iconSide, iconSide);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The layout makes this widget the parent of the icon and both buttons, which were created
    // without one. The menu sits in no layout and so was given its parent directly.
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(repositoryMenuButton, 0, Qt::AlignVCenter);
    layout->addWidget(branch, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    WindowPlacement::placeMenuUnderOnShow(menu, repositoryMenuButton);
    connect(repositoryMenuButton, &QAbstractButton::clicked, this, [this] {
        // popup returns at once, so the click handler ends while the menu is still open.
        menu->popup(repositoryMenuButton->mapToGlobal(QPoint(0, repositoryMenuButton->height())));
    });
    connect(branch, &QAbstractButton::clicked, this, [this] { setShowingBranchPicker(true); });
    // Icons can change while the values stay the same, so this signal refreshes the icon alone.
    connect(&model, &AppModel::repositoryIconsChanged, this, &ToolbarTitleControls::updateIcon);
    // Called directly because setValues would find the values equal to those already stored and do
    // nothing.
    applyValues();
}

void ToolbarTitleControls::setValues(Values values) {
    // The toolbar hands the values over on every change of the model; an open menu stays as it is
    // unless something it shows changed.
    if (values == shown)
        return;
    shown = std::move(values);
    applyValues();
}

void ToolbarTitleControls::applyValues() {
    setToolTip(helpText(shown.repository.kind));
    repositoryMenuButton->setTitle(displayName(shown.repository));
    branch->setTitle(shown.branch);
    rebuildMenu();
    updateIcon();
}

QString ToolbarTitleControls::displayName(const Repository& repository) {
    return AppModel::folderName(repository.path);
}

QString ToolbarTitleControls::helpText(RepositoryKind kind) {
    return tr("Switch Repository or ") + (kind == RepositoryKind::git ? tr("Branch") : tr("Bookmark"));
}

void ToolbarTitleControls::updateIcon() {
    const auto found = model.repositoryIcons().constFind(shown.repository.path);
    // A path without an entry and an entry with a null image are treated alike: the label is
    // hidden, and the layout gives its space to the buttons.
    if (found == model.repositoryIcons().constEnd() || found->isNull()) {
        icon->hide();
        icon->clear();
        return;
    }
    // Scaled to fit the square, then clipped to its rounded corners.
    const qreal ratio = devicePixelRatioF();
    // Drawing is done in device pixels. At a ratio of 1.5 the canvas is 60 by 60 with a corner
    // radius of 12; an image of 120 by 60 is scaled to 60 by 30 and drawn 15 pixels down.
    const int pixels = qRound(iconSide * ratio);
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage scaled = found->scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), 8 * ratio, 8 * ratio);
    painter.setClipPath(clip);
    painter.drawImage((pixels - scaled.width()) / 2, (pixels - scaled.height()) / 2, scaled);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(canvas);
    // Makes the pixels count as iconSide units again; without it a 60 pixel canvas would be too
    // large for the 40 unit label.
    pixmap.setDevicePixelRatio(ratio);
    icon->setPixmap(pixmap);
    icon->show();
}

void ToolbarTitleControls::rebuildMenu() {
    // Clearing deletes the actions the menu owns along with their connections, so old entries
    // cannot fire after a rebuild.
    menu->clear();
    const QIcon check = Symbols::icon(QStringLiteral("checkmark"), SystemColors::primaryLabel(palette()));
    for (const Repository& entry : shown.repositories) {
        QAction* action = menu->addAction(literalMenuText(displayName(entry)));
        if (entry == shown.repository)
            action->setIcon(check);
        // The entry and the callback are copied, since shown.repositories may be replaced before
        // the queued call runs.
        connect(action, &QAction::triggered, this, [callback = callbacks.onSelectRepository, entry] {
            if (callback)
                onNextTurn([callback, entry] { callback(entry); });
        });
    }
}

void ToolbarTitleControls::setShowingBranchPicker(bool showing) {
    if (showing == showingBranchPicker())
        return;
    if (!showing) {
        BranchPickerPopover* closing = picker;
        // Cleared before hiding, because hiding can emit dismissed. The handler set up in
        // openBranchPicker then no longer finds its popover in picker and does not close a second
        // time.
        picker = nullptr;
        closing->hide();
        // onSelect and onCreate arrive here from inside the popover's own code, so it is handed
        // over for retirement and not deleted on the spot.
        NestedEventLoop::retire(closing);
        return;
    }
    openBranchPicker();
}

void ToolbarTitleControls::openBranchPicker() {
    // The callbacks as they are now travel with the picker and with every call it defers.
    auto onSelect = [this, callback = callbacks.onSelectBookmark](const Bookmark& bookmark) {
        // The reference may point into the picker that is closed here, which is why the deferred
        // call below captures the bookmark by value.
        setShowingBranchPicker(false);
        if (callback)
            onNextTurn([callback, bookmark] { callback(bookmark); });
    };
    auto onCreate = [this, callback = callbacks.onCreateBookmark] {
        setShowingBranchPicker(false);
        if (callback)
            onNextTurn(callback);
    };
    // The picker receives copies of the current lists; a later setValues does not alter a picker
    // that is already open.
    picker = new BranchPickerPopover(
        {shown.repository.kind == RepositoryKind::git, shown.bookmarks, shown.history, shown.defaultBranch},
        std::move(onSelect), std::move(onCreate), this);
    // Remembers which popover this connection belongs to, so a late signal from an earlier one
    // cannot close its successor.
    connect(picker, &BranchPickerPopover::dismissed, this, [this, opened = picker.data()] {
        if (picker == opened)
            setShowingBranchPicker(false);
    });
    // Below the button, centred on it, inside the window where it fits and always on the button's screen.
    picker->move(WindowPlacement::belowButton(picker->size(), *branch, 4));
    picker->show();
}

} // namespace tandril
