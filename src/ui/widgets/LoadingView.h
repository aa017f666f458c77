#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace tandril {

// An indeterminate spinner, turning only while it is shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer;
    int step = 0;
};

// A spinner above one line of secondary callout text, in the middle of all the space it is given.
class LoadingView : public QWidget {
    Q_OBJECT

public:
    explicit LoadingView(const QString& text, QWidget* parent = nullptr);
};

} // namespace tandril
