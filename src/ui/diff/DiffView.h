#pragma once

#include "model/DiffPresentation.h"
#include "model/Repository.h"

#include <QWidget>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace tandril {

class AppModel;
class ElidedLabel;
class EmptyState;
class ImageFilePreview;
class LoadingView;
class SplitDiff;
class UnifiedDiff;
class UserDefaults;

inline const QString diffLayoutKey = QStringLiteral("diffLayout.v1");

// The diff pane: a header with the shown file's name and the layout menu, then by precedence the image
// preview, the loading view, the empty state, the raw text, or the rows in the chosen layout. The
// layout is stored under "diffLayout.v1", which every pane follows at once.
class DiffView : public QWidget {
    Q_OBJECT

public:
    enum class Content { preview, loading, empty, rawText, unified, split };

    DiffView(AppModel& model, UserDefaults& defaults, const QString& placeholder, QWidget* parent = nullptr);

    void setDocument(const PresentedDiffDocument& document);
    // Brings the rows of the document's file at that index (of PresentedDiffDocument::files) into view, in
    // both layouts; nothing for a document without that file's row.
    void revealFile(qsizetype file);

    // A stored value that is no layout's raw value counts as unified.
    DiffLayout layout() const;
    void selectLayout(DiffLayout layout);
    QString title() const;
    Content content() const;

    QMenu* settingsMenu() const { return menu; }
    QPlainTextEdit* rawTextView() const { return rawText; }
    UnifiedDiff* unifiedView() const { return unified; }
    SplitDiff* splitView() const { return split; }
    EmptyState* emptyState() const { return empty; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void updateMenu();
    // The header's symbols in its own palette, which its background may set apart from the pane's.
    void tintHeader();

    AppModel& model;
    UserDefaults& defaults;
    PresentedDiffDocument shownDocument;

    QWidget* header;
    QLabel* fileIcon;
    ElidedLabel* titleLabel;
    QToolButton* settingsButton;
    QMenu* menu;
    QStackedWidget* stack;
    ImageFilePreview* preview;
    LoadingView* loading;
    EmptyState* empty;
    QPlainTextEdit* rawText;
    UnifiedDiff* unified;
    SplitDiff* split;
};

} // namespace tandril
