#pragma once

#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace tandril {

class AppModel;
class ChangesList;
class CommitBox;
class DiffView;
class EmptyState;
class LoadingView;
class UserDefaults;
class WorkspaceTabHeader;

// The Changes tab: the file column (tab header, changed files, commit box) beside the diff pane.
class ChangesView : public QWidget {
    Q_OBJECT

public:
    enum class FileColumn { loading, empty, list };

    ChangesView(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    // Loading wins over a non-empty list: a switch of repository empties the list before its first result.
    static FileColumn fileColumnContent(bool isSwitchingRepository, bool hasFiles);
    FileColumn fileColumn() const;

    CommitBox* commitBox() const { return commit; }
    QSplitter* splitter() const { return split; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& model;
    QSplitter* split;
    WorkspaceTabHeader* header;
    QStackedWidget* column;
    LoadingView* loading;
    EmptyState* empty;
    ChangesList* list;
    CommitBox* commit;
    DiffView* diff;
};

} // namespace tandril
