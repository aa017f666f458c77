#pragma once

#include <QSize>
#include <QWidget>

class QTabWidget;

namespace tandril {

class AppModel;
class AppearanceSettingsView;
class GeneralSettingsView;
class IntegrationsSettingsView;

// The settings window: the General, Integrations and Appearance panes as tabs over the one model, at a
// fixed size. Every control writes through at once; there is nothing to apply or cancel. The window's
// title is the selected pane's.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize{600, 540};

    explicit SettingsView(AppModel& model, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabWidget; }
    GeneralSettingsView* general() const { return generalPane; }
    IntegrationsSettingsView* integrations() const { return integrationsPane; }
    AppearanceSettingsView* appearance() const { return appearancePane; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbols();

    QTabWidget* tabWidget;
    GeneralSettingsView* generalPane;
    IntegrationsSettingsView* integrationsPane;
    AppearanceSettingsView* appearancePane;
};

} // namespace tandril
