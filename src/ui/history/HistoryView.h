#pragma once

#include "ui/widgets/LoadingView.h"

#include <QWidget>

class QLabel;
class QSplitter;
class QStackedWidget;

namespace tandril {

class AppModel;
class ChangesetFilesList;
class ChangesetHeader;
class DiffView;
class EmptyState;
class ReadFailureState;
class HistoryList;
class UserDefaults;
class WorkspaceTabHeader;

// The History tab: the history column beside the detail, which holds the selected entry's header
// above the entry's changed files and the diff pane. It keeps no state of its own.
class HistoryView : public QWidget {
    Q_OBJECT

public:
    enum class FilesColumn { placeholder, list, nothing };

    HistoryView(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    ListColumn historyColumn() const;
    FilesColumn filesColumn() const;
    // "Select a commit" or "No changed files"; empty while the list shows.
    QString filesPlaceholder() const;

    WorkspaceTabHeader* tabHeader() const { return tabs; }
    EmptyState* historyEmptyState() const { return noHistory; }
    ReadFailureState* readFailureState() const { return failed; }
    LoadingView* historyLoadingView() const { return loading; }
    HistoryList* historyList() const { return list; }
    // None while no entry is selected.
    ChangesetHeader* changesetHeader() const;
    QLabel* filesCountLabel() const { return filesCount; }
    ChangesetFilesList* filesList() const { return files; }
    DiffView* diffView() const { return diff; }
    QSplitter* outerSplitter() const { return outer; }
    QSplitter* detailSplitter() const { return detail; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshHistory();
    void refreshDetail();
    void refreshFiles();

    AppModel& model;
    QSplitter* outer;
    WorkspaceTabHeader* tabs;
    QStackedWidget* historyStack;
    LoadingView* loading;
    ReadFailureState* failed;
    EmptyState* noHistory;
    HistoryList* list;
    QWidget* headerArea;
    ChangesetHeader* header;
    QSplitter* detail;
    QLabel* filesCount;
    QStackedWidget* filesStack;
    QLabel* placeholder;
    ChangesetFilesList* files;
    QWidget* blank;
    DiffView* diff;
};

} // namespace tandril
