#pragma once

#include <QListView>

namespace tandril {

class AppModel;
class ChangedFilesModel;

// The changes list: rows over AppModel::files with multiple selection, which it writes through
// AppModel::setSelectedChangeFiles and follows back. A click on a row's box ticks it without selecting;
// a secondary click opens the row's menu and leaves the selection as it is.
class ChangesList : public QListView {
    Q_OBJECT

public:
    explicit ChangesList(AppModel& model, QWidget* parent = nullptr);

    // Where a row's box and badge are, for a row of the list.
    QRect checkboxRect(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool hitsCheckbox(const QPoint& point, int* row = nullptr) const;
    void selectionFromModel();
    void selectionToModel();

    AppModel& state;
    ChangedFilesModel* files;
    bool syncing = false;
    bool swallowRelease = false;
};

} // namespace tandril
