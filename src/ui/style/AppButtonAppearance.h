#pragma once

#include "ui/style/ButtonAppearance.h"

#include <QObject>
#include <QPointer>
#include <QProxyStyle>

class QAbstractButton;
class QPainter;
class QWidget;

namespace tandril {

class UserDefaults;

// The platform look with one addition: a primary button is the default, accent-filled button.
class PlatformButtonStyle : public QProxyStyle {
    Q_OBJECT

public:
    static PlatformButtonStyle* shared();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Gives one button the look chosen under "buttonAppearance.v1" and follows every change of that key at
// once. Owned by the button.
class AppButtonAppearanceModifier : public QObject {
    Q_OBJECT

public:
    static AppButtonAppearanceModifier* apply(QAbstractButton* button, AppButtonProminence prominence,
                                              UserDefaults& defaults);

    ButtonAppearance appearance() const;
    AppButtonProminence prominence() const { return buttonProminence; }

private:
    AppButtonAppearanceModifier(QAbstractButton* button, AppButtonProminence prominence,
                                UserDefaults& defaults);
    void update();

    QAbstractButton* button;
    AppButtonProminence buttonProminence;
    QPointer<UserDefaults> defaults;
};

// Paints a bar's background, chosen under "buttonAppearance.v1", behind the whole bar: applied after
// the bar is laid out and sized, it fills whatever rectangle the bar ends up with. Owned by the bar.
class AppToolbarBackgroundModifier : public QObject {
    Q_OBJECT

public:
    static AppToolbarBackgroundModifier* apply(QWidget* bar, UserDefaults& defaults);

    ButtonAppearance appearance() const;
    static void paintBarBackground(QPainter& painter, const QRect& rect, ButtonAppearance appearance,
                                   const QPalette& palette);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppToolbarBackgroundModifier(QWidget* bar, UserDefaults& defaults);
    void update();

    QWidget* bar;
    QPointer<UserDefaults> defaults;
};

} // namespace tandril
