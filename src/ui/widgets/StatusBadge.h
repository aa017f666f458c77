#pragma once

#include "model/Repository.h"
#include "ui/style/SystemColors.h"

#include <QWidget>

namespace tandril {

// The coloured status letter of a file row, with the state's name as its tooltip. The changes list
// paints it through paint() inside its rows; the widget serves lists built of widgets.
class StatusBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 18;

    explicit StatusBadge(FileState state, QWidget* parent = nullptr);

    FileState state() const { return fileState; }
    void setState(FileState state);

    static QString letter(FileState state);
    static NamedColor color(FileState state);
    // The state's colour as drawn on the background, moved towards black or white where it would not stand
    // out from it (orange on white); on the selection, the selection's text colour.
    static QColor letterColor(FileState state, const QPalette& palette, const QColor& background);
    static QString helpText(FileState state);
    static QFont font();
    // Draws the letter centred in a column of `width` points starting at the rectangle's left edge, on the
    // background given (a list row's, selected or not).
    static void paint(QPainter& painter, const QRect& rect, FileState state, const QPalette& palette,
                      const QColor& background);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FileState fileState;
};

} // namespace tandril
