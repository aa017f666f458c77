#pragma once

#include "model/Repository.h"
#include "ui/toolbar/BranchPickerPopover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace tandril {

class AppModel;

// A flat button of the title bar: an optional leading symbol, the text, and a small chevron that says
// it opens something.
class TitleBarButton : public QAbstractButton {
    Q_OBJECT

public:
    TitleBarButton(const QString& leadingSymbol, int spacing, QFont font, QWidget* parent = nullptr);

    // The text as drawn, verbatim: a "&" in it makes no keyboard shortcut, as setText alone would.
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString leadingSymbol;
    int spacing;
    bool hovering = false;
};

// The title bar's group: the repository's own icon when it has one, the menu that switches
// repositories, and the branch button with its picker. Every choice reaches its callback on the next
// turn of the event loop, never from inside the click.
class ToolbarTitleControls : public QWidget {
    Q_OBJECT

public:
    struct Values {
        Repository repository;
        QList<Repository> repositories;
        QList<Bookmark> bookmarks;
        QList<Changeset> history;
        QString branch;
        QString defaultBranch;

        friend bool operator==(const Values&, const Values&) = default;
    };
    struct Callbacks {
        std::function<void(const Repository&)> onSelectRepository;
        std::function<void(const Bookmark&)> onSelectBookmark;
        std::function<void()> onCreateBookmark;
    };

    static constexpr int iconSide = 40;

    ToolbarTitleControls(AppModel& model, Values values, Callbacks callbacks, QWidget* parent = nullptr);

    const Values& values() const { return shown; }
    void setValues(Values values);

    // The last component of the path as a file path; a trailing slash does not count.
    static QString displayName(const Repository& repository);
    static QString helpText(RepositoryKind kind);

    bool showingBranchPicker() const { return picker != nullptr; }
    void setShowingBranchPicker(bool showing);

    QLabel* iconLabel() const { return icon; }
    TitleBarButton* repositoryButton() const { return repositoryMenuButton; }
    QMenu* repositoryMenu() const { return menu; }
    TitleBarButton* branchButton() const { return branch; }
    BranchPickerPopover* branchPicker() const { return picker; }

private:
    void applyValues();
    void updateIcon();
    void rebuildMenu();
    void openBranchPicker();

    AppModel& model;
    Values shown;
    Callbacks callbacks;
    QLabel* icon;
    TitleBarButton* repositoryMenuButton;
    QMenu* menu;
    TitleBarButton* branch;
    QPointer<BranchPickerPopover> picker;
};

} // namespace tandril
