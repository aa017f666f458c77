/*
 * Declares a view that holds its model by reference and its child widgets by plain pointers, which
 * Qt's parent tree owns and deletes.
 */
#pragma once

#include "ui/widgets/LoadingView.h"

#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace tandril {

class AppModel;
class ChangesList;
class CommitBox;
class DiffView;
class EmptyState;
class ReadFailureState;
class UserDefaults;
class WorkspaceTabHeader;

// The Changes tab: the file column (tab header, changed files, commit box) beside the diff pane.
class ChangesView : public QWidget {
    Q_OBJECT

public:
    ChangesView(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    ListColumn fileColumn() const;
    // The accessors lend out children of the view: a caller must not delete them or use them after
    // the view is gone.
    ReadFailureState* readFailureState() const { return failed; }

    CommitBox* commitBox() const { return commit; }
    QSplitter* splitter() const { return split; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    // Must outlive the view, which reads it on every refresh.
    AppModel& model;
    QSplitter* split;
    WorkspaceTabHeader* header;
    QStackedWidget* column;
    LoadingView* loading;
    ReadFailureState* failed;
    EmptyState* empty;
    ChangesList* list;
    CommitBox* commit;
    DiffView* diff;
};

} // namespace tandril
