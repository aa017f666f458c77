#pragma once

#include <QWidget>

namespace tandril {

// A one-point line in the separator colour, horizontal or vertical.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tandril
