#pragma once

#include "ui/sheets/Sheet.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace tandril {

// The application's About panel: its icon, name, version and a line on what it is, closed by "Close".
class AboutTandrilView : public Sheet {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 410;
    static constexpr int iconSize = 128;
    static constexpr int descriptionMaximumWidth = 330;
    // The application's own icon among the application's resources.
    static inline const QString iconResource = QStringLiteral(":/icons/Tandril.svg");

    explicit AboutTandrilView(QWidget* parent = nullptr);

    // The icon resource drawn into a square of that size; the application's window icon when the
    // resource is missing or no picture.
    static QPixmap applicationIcon(int size, qreal devicePixelRatio = 1.0,
                                   const QString& resource = iconResource);
    // The version the application states; "1.0.0" when it states none.
    static QString versionText(const QString& version = QCoreApplication::applicationVersion());
    // The icon resource in the sizes a desktop asks a window icon for; empty without the resource.
    static QIcon windowIcon(const QString& resource = iconResource);

    QLabel* iconView() const { return icon; }
    QLabel* versionLabel() const { return version; }
    QPushButton* closeButton() const { return close; }

private:
    QLabel* icon;
    QLabel* version;
    QPushButton* close;
};

} // namespace tandril
