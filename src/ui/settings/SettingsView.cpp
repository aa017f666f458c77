/*
 * Puts the three settings panes into the tabs of one window of fixed size. The constructor creates
 * the panes over the same model, adds them as tabs, gives the tabs their symbols and then ties the
 * window's title to the current tab. After that the panes work on their own, and the window only
 * follows tab changes and palette changes.
 */
#include "ui/settings/SettingsView.h"

#include "state/AppModel.h"
#include "ui/settings/AppearanceSettingsView.h"
#include "ui/settings/GeneralSettingsView.h"
#include "ui/settings/IntegrationsSettingsView.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"

#include <QAction>
#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tandril {
namespace {

// The tabs' symbols, in tab order.
const char* const tabSymbols[] = {"gearshape", "puzzlepiece.extension", "paintbrush"};

} // namespace

SettingsView::SettingsView(AppModel& model, QWidget* parent)
    // A window of fixed size: it can be minimised and closed, not maximised.
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , tabWidget(new QTabWidget)
    , generalPane(new GeneralSettingsView(model))
    , integrationsPane(new IntegrationsSettingsView(model))
    , appearancePane(new AppearanceSettingsView(*model.services().defaults)) {
    // The order must match tabSymbols, which updateSymbols reads by tab index; a new tab needs an
    // entry there too.
    tabWidget->addTab(generalPane, tr("General"));
    tabWidget->addTab(integrationsPane, tr("Integrations"));
    tabWidget->addTab(appearancePane, tr("Appearance"));
    updateSymbols();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabWidget);
    setFixedSize(contentSize);

    // As every window of the desktop closes with it.
    auto* closeWindow = new QAction(this);
    closeWindow->setShortcuts(QKeySequence::Close);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    // The shortcut works only once the action belongs to a widget.
    addAction(closeWindow);

    const auto showTitle = [this] { setWindowTitle(tabWidget->tabText(tabWidget->currentIndex())); };
    connect(tabWidget, &QTabWidget::currentChanged, this, showTitle);
    // The first tab became current before the signal was connected, so the title is set once by
    // hand.
    showTitle();
}

void SettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateSymbols();
}

// The tint is fixed when an icon is made, so all of them are made again for a new palette.
void SettingsView::updateSymbols() {
    const QColor tint = SystemColors::primaryLabel(palette());
    for (int index = 0; index < tabWidget->count(); ++index)
        tabWidget->setTabIcon(index, Symbols::icon(QString::fromLatin1(tabSymbols[index]), tint));
}

} // namespace tandril
