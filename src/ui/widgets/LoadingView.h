#pragma once

#include <QBasicTimer>
#include <QWidget>

class QStackedWidget;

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

// What a column that a repository's result fills shows: loading while another repository's first result is
// awaited, the failure while the repository's last read failed (what the column still holds may be stale,
// and an empty column would read as a clean repository), whatever the column still holds (a switch empties
// it before that result); the empty state only once a result had no entries.
enum class ListColumn { loading, failed, empty, list };

ListColumn listColumn(bool isSwitchingRepository, bool readFailed, bool hasEntries);
// Brings that column's page of the stack forward.
struct ListColumnPages {
    QWidget* loading;
    QWidget* failed;
    QWidget* empty;
    QWidget* list;
};
void showListColumn(QStackedWidget& stack, ListColumn column, const ListColumnPages& pages);

} // namespace tandril
