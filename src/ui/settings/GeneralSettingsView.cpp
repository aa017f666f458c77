#include "ui/settings/GeneralSettingsView.h"

#include "state/AppModel.h"

#include <QLineEdit>

namespace tandril {

GeneralSettingsView::GeneralSettingsView(AppModel& appModel, QWidget* parent)
    : GroupedForm(parent)
    , model(appModel)
    , username(new QLineEdit(appModel.commitUsername())) {
    FormSection* identity = addSection(tr("Commit Identity"));
    // Neither trimmed nor checked: what is typed is the name.
    username->setPlaceholderText(usernamePrompt);
    identity->addRow(tr("Username"), username);
    identity->addRow(formCaption(tr("Leave this empty to use the identity from your Mercurial or Git "
                                    "configuration.")));

    connect(username, &QLineEdit::textEdited, this,
            [this](const QString& text) { model.setCommitUsername(text); });
    connect(&model, &AppModel::commitUsernameChanged, this, [this] {
        // Only a change made elsewhere is copied in, so typing keeps its cursor.
        if (username->text() != model.commitUsername())
            username->setText(model.commitUsername());
    });
}

} // namespace tandril
