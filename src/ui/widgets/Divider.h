#pragma once

#include <QSplitter>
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

// A splitter whose handle is a one-point divider, as between the panes of the window.
class DividerSplitter : public QSplitter {
    Q_OBJECT

public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace tandril
