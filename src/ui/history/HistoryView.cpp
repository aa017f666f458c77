#include "ui/history/HistoryView.h"

#include "state/AppModel.h"
#include "ui/diff/DiffView.h"
#include "ui/history/ChangesetFilesList.h"
#include "ui/history/ChangesetHeader.h"
#include "ui/history/HistoryList.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/LoadingView.h"
#include "ui/widgets/ReadFailureState.h"
#include "ui/widgets/WorkspaceTabHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tandril {
namespace {

constexpr int historyMinimumWidth = 290;
constexpr int historyIdealWidth = 360;
constexpr int historyMaximumWidth = 480;
constexpr int detailMinimumWidth = 400;
// The history, the changed files and the diff at their fullest minimums need 1,040 beside the sidebar, more
// than a window of the smallest width has; there the tab would push the window wider or squeeze the
// sidebar. The history column keeps its minimum, for choosing an entry is what the tab is for; the changed
// files, whose paths shorten in the middle anyway, give way the most, and the diff pane as much as it must
// to fit the 719 that the workspace has at 940 beside a sidebar of 220.
constexpr int filesMinimumWidth = 150;
constexpr int filesIdealWidth = 250;
constexpr int filesMaximumWidth = 360;
constexpr int diffMinimumWidth = 270;
constexpr int filesHeaderHeight = 34;

QSplitter* sideBySide() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    split->setStretchFactor(0, 0);
    return split;
}

QVBoxLayout* column(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// In the secondary colour of the palette around it: the files bar's own where it stands on the bar.
void setSecondary(QLabel* label, const QPalette& around) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SystemColors::secondaryLabel(around));
    label->setPalette(palette);
}

void setSecondary(QLabel* label) {
    setSecondary(label, label->palette());
}

} // namespace

HistoryView::HistoryView(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , outer(sideBySide())
    , tabs(new WorkspaceTabHeader(model, defaults))
    , historyStack(new QStackedWidget)
    , loading(new LoadingView(tr("Loading History…")))
    , failed(new ReadFailureState)
    , noHistory(new EmptyState(QStringLiteral("No History"), QStringLiteral("clock"), QString()))
    , list(new HistoryList(model))
    , headerArea(new QWidget)
    , header(new ChangesetHeader(Changeset(), false))
    , detail(sideBySide())
    , filesCount(new QLabel)
    , filesStack(new QStackedWidget)
    , placeholder(new QLabel)
    , files(new ChangesetFilesList(model))
    , blank(new QWidget)
    , diff(new DiffView(model, defaults, QString())) {
    historyStack->addWidget(loading);
    historyStack->addWidget(failed);
    historyStack->addWidget(noHistory);
    historyStack->addWidget(list);
    auto* historyColumn = new QWidget;
    historyColumn->setMinimumWidth(historyMinimumWidth);
    historyColumn->setMaximumWidth(historyMaximumWidth);
    QVBoxLayout* historyLayout = column(historyColumn);
    historyLayout->addWidget(tabs);
    historyLayout->addWidget(new Divider);
    historyLayout->addWidget(historyStack, 1);

    // The changed-files column: its bar, then the list or what stands in for it.
    auto* filesBar = new QWidget;
    filesBar->setFixedHeight(filesHeaderHeight);
    auto* barLayout = new QHBoxLayout(filesBar);
    barLayout->setContentsMargins(10, 0, 10, 0);
    auto* filesTitle = new QLabel(tr("Changed Files"));
    filesTitle->setFont(TextStyles::callout(QFont::DemiBold));
    filesCount->setFont(TextStyles::caption());
    setSecondary(filesCount);
    barLayout->addWidget(filesTitle);
    barLayout->addStretch();
    barLayout->addWidget(filesCount);
    // The count follows the bar, whose background may give it a palette of its own.
    filesBar->installEventFilter(this);
    AppToolbarBackgroundModifier::apply(filesBar, defaults);

    placeholder->setFont(TextStyles::callout());
    placeholder->setAlignment(Qt::AlignCenter);
    setSecondary(placeholder);
    filesStack->addWidget(placeholder);
    filesStack->addWidget(files);
    filesStack->addWidget(blank);
    auto* filesColumnWidget = new QWidget;
    filesColumnWidget->setMinimumWidth(filesMinimumWidth);
    filesColumnWidget->setMaximumWidth(filesMaximumWidth);
    QVBoxLayout* filesLayout = column(filesColumnWidget);
    filesLayout->addWidget(filesBar);
    filesLayout->addWidget(new Divider);
    filesLayout->addWidget(filesStack, 1);

    diff->setMinimumWidth(diffMinimumWidth);
    detail->addWidget(filesColumnWidget);
    detail->addWidget(diff);
    detail->setStretchFactor(1, 1);
    detail->setSizes({filesIdealWidth, 10 * filesIdealWidth});

    QVBoxLayout* headerLayout = column(headerArea);
    headerLayout->addWidget(header);
    headerLayout->addWidget(new Divider);
    auto* detailPane = new QWidget;
    QVBoxLayout* detailLayout = column(detailPane);
    detailLayout->addWidget(headerArea);
    detailLayout->addWidget(detail, 1);
    // A set minimum replaces the one the content asks for: the changed-files column and the diff pane
    // together need more than the pane's own bound, and a narrower pane would cut the diff pane off.
    detailPane->setMinimumWidth(qMax(detailMinimumWidth, detailLayout->minimumSize().width()));

    outer->addWidget(historyColumn);
    outer->addWidget(detailPane);
    outer->setStretchFactor(1, 1);
    outer->setSizes({historyIdealWidth, 10 * historyIdealWidth});
    column(this)->addWidget(outer);

    connect(&model, &AppModel::historyChanged, this, &HistoryView::refreshHistory);
    connect(&model, &AppModel::isSwitchingRepositoryChanged, this, &HistoryView::refreshHistory);
    connect(&model, &AppModel::readFailuresChanged, this, &HistoryView::refreshHistory);
    connect(&model, &AppModel::selectedRepositoryChanged, this, [this] {
        refreshHistory();
        refreshDetail();
    });
    connect(&model, &AppModel::selectedChangesetChanged, this, [this] {
        refreshDetail();
        refreshFiles();
    });
    connect(&model, &AppModel::changesetFilesChanged, this, &HistoryView::refreshFiles);
    connect(&model, &AppModel::diffChanged, this, [this] {
        diff->setDocument(model.diff());
        // A comparison's files are known to be its own once its document is shown.
        refreshFiles();
    });
    connect(files, &ChangesetFilesList::comparedFileChosen, diff, &DiffView::revealFile);
    diff->setDocument(model.diff());
    refreshHistory();
    refreshDetail();
    refreshFiles();
}

ListColumn HistoryView::historyColumn() const {
    return listColumn(model.isSwitchingRepository(), model.selectedReadFailure().has_value(),
                      !model.history().isEmpty());
}

HistoryView::FilesColumn HistoryView::filesColumn() const {
    if (model.changesetFiles().isEmpty())
        return FilesColumn::placeholder;
    if (model.selectedChangeset())
        return FilesColumn::list;
    // Without an entry, files that are those of the diff shown are a comparison's, listed to move through it.
    return model.changesetFiles() == model.diff().files ? FilesColumn::list : FilesColumn::nothing;
}

QString HistoryView::filesPlaceholder() const {
    if (filesColumn() != FilesColumn::placeholder)
        return {};
    return model.selectedChangeset() ? tr("No changed files") : tr("Select a commit");
}

ChangesetHeader* HistoryView::changesetHeader() const {
    return model.selectedChangeset() ? header : nullptr;
}

void HistoryView::refreshHistory() {
    noHistory->setDetail(model.selectedRepositoryIsGit() ? tr("This repository has no commits yet.")
                                                         : tr("This repository has no changesets yet."));
    if (const std::optional<ReadFailure> failure = model.selectedReadFailure())
        failed->show(*failure);
    showListColumn(*historyStack, historyColumn(), {loading, failed, noHistory, list});
}

void HistoryView::refreshDetail() {
    const auto& selected = model.selectedChangeset();
    if (selected)
        header->setChangeset(*selected, model.selectedRepositoryIsGit());
    headerArea->setVisible(selected.has_value());
    diff->emptyState()->setDetail(model.selectedRepositoryIsGit()
                                      ? tr("Select a file changed by this commit.")
                                      : tr("Select a file changed by this changeset."));
}

void HistoryView::refreshFiles() {
    filesCount->setText(QString::number(model.changesetFiles().size()));
    switch (filesColumn()) {
    case FilesColumn::placeholder:
        placeholder->setText(filesPlaceholder());
        filesStack->setCurrentWidget(placeholder);
        break;
    case FilesColumn::list:
        filesStack->setCurrentWidget(files);
        break;
    case FilesColumn::nothing:
        filesStack->setCurrentWidget(blank);
        break;
    }
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PaletteChange && watched == filesCount->parentWidget())
        setSecondary(filesCount, filesCount->parentWidget()->palette());
    return QWidget::eventFilter(watched, event);
}

void HistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing of the tab reloads the selected entry's files.
    if (!event->spontaneous()) {
        if (const auto selected = model.selectedChangeset())
            model.selectChangeset(*selected);
    }
}

} // namespace tandril
