/*
 * Collects the repository kind, source and destination for a clone and hands them to the model,
 * which does the work. The sheet follows the model through its signals: the busy state and both
 * text fields decide whether Clone is enabled, and a presented error is shown as an alert while
 * the sheet is visible. The destination panel proposes a folder name worked out from the source
 * address.
 */
#include "ui/sheets/CloneRepositorySheet.h"

#include "model/RepositoryKindName.h"
#include "model/Text.h"
#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/ErrorAlertPresenter.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tandril {
namespace {

// Slashes inside the text stay: "//team/tools//" gives "team/tools". For "///" the first loop runs
// to the end and the second stops at once, so the result is empty.
QString withoutSlashesAtEnds(QString text) {
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char('/'))
        ++first;
    qsizetype last = text.size();
    while (last > first && text.at(last - 1) == QLatin1Char('/'))
        --last;
    return text.mid(first, last - first);
}

// A folder's trailing slash does not end its name: "/team/tools.hg/" names tools.hg.
QString lastComponent(const QString& path) {
    const QString inner = withoutSlashesAtEnds(path);
    // Without a slash lastIndexOf gives -1, and the whole text is returned from position 0.
    return inner.mid(inner.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

CloneRepositorySheet::CloneRepositorySheet(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : Sheet(sheetWidth, 24, 16, parent)
    , model(appModel)
    , kinds(new QButtonGroup(this))
    , source(new QLineEdit)
    , destination(new QLineEdit)
    , choose(new QPushButton(tr("Choose…")))
    , cancel(new QPushButton(tr("Cancel")))
    , confirm(new QPushButton(tr("Clone")))
    , alerts(new ErrorAlertPresenter(
          this, [this] { return model.presentedError(); },
          [this](std::optional<PresentedError> error) { model.setPresentedError(std::move(error)); })) {
    setWindowTitle(tr("Clone a Repository"));

    // The segmented picker: one checkable segment per kind, exactly one of them on.
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (RepositoryKind each : allCases<RepositoryKind>()) {
        auto* segment = new QPushButton(tr(displayNameText(each)));
        segment->setCheckable(true);
        // Clicking a segment does not take the keyboard focus from the text fields; Tab still
        // reaches it.
        segment->setFocusPolicy(Qt::TabFocus);
        // The enum value is the button's id, which lets kind() cast checkedId() straight back.
        kinds->addButton(segment, int(each));
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    // Needs the buttons made by the loop. From here on the exclusive group keeps one segment
    // checked, so kind() does not meet the id -1 that stands for none.
    setKind(RepositoryKind::mercurial);

    source->setPlaceholderText(QStringLiteral("https://example.com/team/project"));
    source->setAccessibleName(tr("Source"));
    destination->setAccessibleName(tr("Destination"));
    AppButtonAppearanceModifier::apply(choose, AppButtonProminence::secondary, defaults);
    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(destination, 1);
    destinationRow->addWidget(choose);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Type"), segments);
    form->addRow(tr("Source"), source);
    form->addRow(tr("Destination"), destinationRow);

    QVBoxLayout* layout = stack();
    layout->addWidget(titleLabel(tr("Clone a Repository")));
    layout->addWidget(
        secondaryLabel(tr("Enter an HTTPS, SSH, or local source and choose an empty destination folder."),
                       TextStyles::body()));
    layout->addLayout(form);
    layout->addLayout(confirmationRow(cancel, confirm, defaults));

    // Typing starts with the source, not with the kind picker that comes first.
    source->setFocus();

    connect(choose, &QPushButton::clicked, this, &CloneRepositorySheet::chooseDestination);
    connect(confirm, &QPushButton::clicked, this, &CloneRepositorySheet::clone);
    // textChanged also covers text set in code, such as the path that chooseDestination fills in.
    connect(source, &QLineEdit::textChanged, this, &CloneRepositorySheet::updateCloneButton);
    connect(destination, &QLineEdit::textChanged, this, &CloneRepositorySheet::updateCloneButton);
    connect(&model, &AppModel::isBusyChanged, this, &CloneRepositorySheet::updateCloneButton);
    // A hidden sheet leaves the error with the model; showEvent looks for it again when the sheet
    // opens.
    connect(&model, &AppModel::presentedErrorChanged, this, [this] {
        if (isVisible())
            alerts->update();
    });
    updateCloneButton();
}

RepositoryKind CloneRepositorySheet::kind() const {
    return RepositoryKind(kinds->checkedId());
}

void CloneRepositorySheet::setKind(RepositoryKind value) {
    kinds->button(int(value))->setChecked(true);
}

QAbstractButton* CloneRepositorySheet::kindSegment(RepositoryKind value) const {
    return kinds->button(int(value));
}

void CloneRepositorySheet::updateCloneButton() {
    // Only spaces and tabs count as blank here; the model's own trimming rejects the rest silently.
    confirm->setEnabled(!trimmedSpacesAndTabs(source->text()).isEmpty() && !destination->text().isEmpty() &&
                        !model.isBusy());
}

QString CloneRepositorySheet::suggestedDestinationName(const QString& address) {
    const QString stripped = withoutSlashesAtEnds(address);
    const QUrl url(stripped, QUrl::StrictMode);
    // Split before decoding: an escaped slash belongs to the name.
    const QString name = url.isValid() && !stripped.isEmpty()
                             ? QUrl::fromPercentEncoding(lastComponent(url.path(QUrl::FullyEncoded)).toUtf8())
                             : lastComponent(stripped);
    // At most one suffix is removed, and the comparison is case-sensitive: "tools.git.hg" becomes
    // "tools.git".
    for (const QLatin1String suffix : {QLatin1String(".hg"), QLatin1String(".git")}) {
        if (name.endsWith(suffix))
            return name.chopped(suffix.size());
    }
    return name.isEmpty() ? QStringLiteral("repository") : name;
}

void CloneRepositorySheet::chooseDestination() {
    // Holding a shared pointer keeps the dialog service alive for as long as ask is running.
    const std::shared_ptr<ModalDialogs> dialogs = model.services().dialogs;
    if (!dialogs)
        return;
    SavePanelRequest request;
    request.title = tr("Choose Clone Destination");
    request.canCreateDirectories = true;
    request.proposedName = suggestedDestinationName(source->text());
    // A clone that ends meanwhile closes the sheet, and the panel with it.
    const std::optional<QUrl> chosen = dialogs->ask(request, this);
    // A cancelled panel or a URL that is not local leaves the destination unchanged. The field is
    // touched only after the check that the sheet has not been retired while the panel was open.
    if (chosen && chosen->isLocalFile() && !NestedEventLoop::isRetired(this))
        destination->setText(chosen->toLocalFile());
}

void CloneRepositorySheet::clone() {
    // Both texts are passed exactly as typed. Nothing here closes the sheet or waits for a result;
    // a failure comes back through the model's presented error.
    model.cloneRepository(source->text(), destination->text(), kind());
}

void CloneRepositorySheet::closeQuietly() {
    // The alert is closed first, while the sheet it belongs to is still up.
    alerts->close();
    Sheet::closeQuietly();
}

void CloneRepositorySheet::showEvent(QShowEvent* event) {
    Sheet::showEvent(event);
    // An error published before the sheet opened is shown here too, once the sheet is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This runs from the event queue, after the show event has been handled, and the sheet
            // may have been hidden again by then. With the sheet as context object, the call is
            // dropped if the sheet is destroyed first.
            if (isVisible())
                alerts->update();
        },
        Qt::QueuedConnection);
}

} // namespace tandril
