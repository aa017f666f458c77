/*
 * Builds a one-field form whose wording depends on whether the selected repository is Git, then
 * passes the entered name to the model. The confirming button is enabled only while the name has
 * something besides whitespace. Confirming starts the operation and dismisses the sheet without
 * looking at a result.
 */
#include "ui/sheets/CreateBookmarkSheet.h"

#include "state/AppModel.h"
#include "ui/style/TextStyles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandril {

CreateBookmarkSheet::CreateBookmarkSheet(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : Sheet(sheetWidth, 24, 16, parent)
    , model(appModel)
    , name(new QLineEdit)
    , cancel(new QPushButton(tr("Cancel")))
    , confirm(new QPushButton(tr("Create"))) {
    // Read once, while the sheet is built: the wording does not follow a later change of
    // selection.
    const bool git = model.selectedRepositoryIsGit();
    heading = titleLabel(git ? tr("Create a Branch") : tr("Create a Bookmark"));
    text = secondaryLabel(git ? tr("The branch will point to the current commit and be checked out.")
                              : tr("The bookmark will point to the current changeset and become active."),
                          TextStyles::body());
    // A field outside a form shows its label inside itself, as its placeholder.
    const QString label = git ? tr("Branch name") : tr("Bookmark name");
    name->setPlaceholderText(label);
    name->setAccessibleName(label);
    setWindowTitle(heading->text());

    QVBoxLayout* layout = stack();
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(name);
    layout->addLayout(confirmationRow(cancel, confirm, defaults));

    connect(confirm, &QPushButton::clicked, this, &CreateBookmarkSheet::create);
    const auto updateCreateButton = [this] { confirm->setEnabled(!name->text().trimmed().isEmpty()); };
    connect(name, &QLineEdit::textChanged, this, updateCreateButton);
    // The field starts empty without a signal, so this first call disables the button.
    updateCreateButton();
}

// The name is passed as typed, with any surrounding spaces; trimming serves only the button's
// check.
void CreateBookmarkSheet::create() {
    model.createBranch(name->text());
    dismiss();
}

} // namespace tandril
