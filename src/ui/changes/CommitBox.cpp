/*
 * Ties two text fields and a button to the commit message in AppModel. Typing goes from a field to
 * the model, and the model's change signals bring text back into the field; comparing before
 * writing keeps the two from chasing each other. refresh() derives the button's title, shortcut
 * and enabled state from the model alone.
 */
#include "ui/changes/CommitBox.h"

#include "state/AppModel.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandril {

CommitBox::CommitBox(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , summary(new QLineEdit(this))
    , description(new QPlainTextEdit(this))
    , button(new QPushButton(this)) {
    summary->setPlaceholderText(tr("Summary (required)"));
    summary->setClearButtonEnabled(false);
    description->setFont(TextStyles::body());
    description->setFixedHeight(64);
    // Tab moves on to the next widget instead of typing a tab into the description.
    description->setTabChangesFocus(true);
    styleDescription();

    button->setMinimumHeight(25);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAutoDefault(false);
    AppButtonAppearanceModifier::apply(button, AppButtonProminence::primary, defaults);
    connect(button, &QPushButton::clicked, this, [this] { model.commit(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(summary);
    layout->addWidget(description);
    layout->addWidget(button);

    // textEdited fires for the user's edits only, so the setText calls below do not come back
    // through here.
    connect(summary, &QLineEdit::textEdited, this,
            [this](const QString& text) { model.setCommitSummary(text); });
    // textChanged also fires for setPlainText, so text that came from the model is recognized by
    // comparison and not sent back.
    connect(description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = description->toPlainText();
        if (text != model.commitDescription())
            model.setCommitDescription(text);
    });
    // Setting text moves the cursor to the end. Without the comparison, the model's echo of each
    // keystroke would throw the cursor out of the middle of a line.
    connect(&model, &AppModel::commitSummaryChanged, this, [this] {
        if (summary->text() != model.commitSummary())
            summary->setText(model.commitSummary());
    });
    connect(&model, &AppModel::commitDescriptionChanged, this, [this] {
        if (description->toPlainText() != model.commitDescription())
            description->setPlainText(model.commitDescription());
    });
    // The list deduces one type for all its entries, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&AppModel::commitSummaryChanged, &AppModel::filesChanged,
                        &AppModel::selectedFilePathsChanged, &AppModel::isBusyChanged})
        connect(&model, signal, this, &CommitBox::refresh);
    summary->setText(model.commitSummary());
    description->setPlainText(model.commitDescription());
    refresh();
}

// Only a count of 1 takes the singular: 0 gives "Commit 0 Files".
QString CommitBox::commitButtonTitle(qsizetype tickedCount) {
    return tickedCount == 1 ? tr("Commit %1 File").arg(tickedCount) : tr("Commit %1 Files").arg(tickedCount);
}

void CommitBox::refresh() {
    button->setText(commitButtonTitle(model.checkedFiles(model.files()).size()));
    // A new title replaces a button's shortcut with the title's mnemonic (none): set it again.
    button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    button->setEnabled(model.canCommit());
}

void CommitBox::styleDescription() {
    const QColor border = SystemColors::separator(palette());
    // While it has the focus the border is the focus ring, two points wide, the text not moving.
    const QColor ring = Marks::focusRingColor(palette(), palette().color(QPalette::Window));
    // Border and padding add up to 2px in both states, 1 + 1 without focus and 2 + 0 with it.
    description->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(%1, %2, %3, %4); "
                                              "border-radius: 5px; padding: 1px; } "
                                              "QPlainTextEdit:focus { border: 2px solid %5; padding: 0px; }")
                                   .arg(border.red())
                                   .arg(border.green())
                                   .arg(border.blue())
                                   .arg(border.alphaF())
                                   .arg(ring.name()));
}

void CommitBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The sheet holds the colors as fixed values, so a new palette needs a new sheet.
    if (event->type() == QEvent::PaletteChange)
        styleDescription();
}

} // namespace tandril
