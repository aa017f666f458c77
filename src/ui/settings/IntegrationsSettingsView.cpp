/*
 * Binds the editor and terminal controls to the user defaults store in a one-way loop. A user's
 * edit writes one key, the store's changed signal arrives in storedSettingChanged, and that
 * refreshes the controls depending on the key. The refreshing methods set controls through calls
 * that do not count as user edits, so they write nothing back. Each time the pane is shown, the
 * stored choices are first normalised against the installed applications and the pickers are
 * refilled.
 */
#include "ui/settings/IntegrationsSettingsView.h"

#include "integrations/ExternalEditor.h"
#include "integrations/ExternalEditorArguments.h"
#include "integrations/TerminalApplication.h"
#include "model/OpenInTitle.h"
#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "ui/style/AppButtonAppearance.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace tandril {
namespace {

// Serves as the arguments' fallback, as the value restored when they are empty, and as the second
// value in the help text.
const QString targetPath = QLatin1String(ExternalEditorArguments::targetPathPlaceholder);

// Selects the item tagged with the value, or none when no item has it.
void selectTagged(QComboBox* picker, const QString& tag) {
    // findData gives -1 for an unknown tag, and index -1 leaves the picker without a current item.
    picker->setCurrentIndex(picker->findData(tag));
}

} // namespace

IntegrationsSettingsView::IntegrationsSettingsView(AppModel& appModel, QWidget* parent)
    : GroupedForm(parent)
    , model(appModel)
    , defaults(*appModel.services().defaults)
    , editors(new QComboBox)
    , path(new QLineEdit)
    , choose(new QPushButton(tr("Choose…")))
    , arguments(new QLineEdit)
    , pathProblem(new FormWarning)
    , argumentsProblem(new FormWarning)
    , help(formCaption(QString()))
    , terminals(new QComboBox) {
    FormSection* editor = addSection(tr("External Editor"));
    editor->addRow(tr("Editor"), editors);
    path->setPlaceholderText(tr("Path to executable"));
    choose->setAutoDefault(false);
    AppButtonAppearanceModifier::apply(choose, AppButtonProminence::secondary, defaults);
    auto* pathFields = new QHBoxLayout;
    pathFields->addWidget(path, 1);
    pathFields->addWidget(choose);
    // The returned row widgets are kept because updateEditor, updatePath and updateArguments show
    // and hide whole rows, titles included.
    pathRow = editor->addRow(tr("Path"), pathFields);
    arguments->setPlaceholderText(tr("Command line arguments"));
    argumentsRow = editor->addRow(tr("Arguments"), arguments);
    pathProblem->setText(tr("This path does not appear to be a valid executable."));
    pathWarningRow = editor->addRow(pathProblem);
    argumentsWarningRow = editor->addRow(argumentsProblem);
    editor->addRow(help);

    FormSection* terminal = addSection(tr("Terminal"));
    terminal->addRow(tr("Default terminal"), terminals);
    terminal->addRow(
        formCaption(tr("Used by Open in Terminal. iTerm and Ghostty are shown when installed.")));

    // Every control writes through at once; the store's change signal then updates the pane, wherever
    // the write came from.
    connect(editors, &QComboBox::activated, this, [this](int index) {
        // QComboBox emits activated only for a user's choice, so refilling the picker or selecting
        // an item in code does not store anything.
        defaults.setString(ExternalEditor::selectionKey, editors->itemData(index).toString());
    });
    // textEdited, unlike textChanged, is not emitted by setText, so the refresh in updatePath
    // cannot write the value back.
    connect(path, &QLineEdit::textEdited, this,
            [this](const QString& text) { defaults.setString(ExternalEditor::pathKey, text); });
    connect(choose, &QPushButton::clicked, this, &IntegrationsSettingsView::chooseEditorPath);
    connect(arguments, &QLineEdit::textEdited, this,
            [this](const QString& text) { defaults.setString(ExternalEditor::argumentsKey, text); });
    connect(terminals, &QComboBox::activated, this, [this](int index) {
        defaults.setString(TerminalApplication::defaultsKey, terminals->itemData(index).toString());
    });
    connect(&defaults, &UserDefaults::changed, this, &IntegrationsSettingsView::storedSettingChanged);

    // Comes last because it sets the visibility of the rows and the text of the warnings created
    // above.
    fillPickers();
}

QString IntegrationsSettingsView::selection() const {
    return defaults.string(ExternalEditor::selectionKey).value_or(QString());
}

QString IntegrationsSettingsView::customPath() const {
    return defaults.string(ExternalEditor::pathKey).value_or(QString());
}

// The fallback covers only a key that is not set. A stored empty string comes back empty, so the
// user can clear the field while typing; syncEditorSelection restores the placeholder the next
// time the pane is shown.
QString IntegrationsSettingsView::customArguments() const {
    return defaults.string(ExternalEditor::argumentsKey).value_or(targetPath);
}

QString IntegrationsSettingsView::terminalBundleIdentifier() const {
    return defaults.string(TerminalApplication::defaultsKey)
        .value_or(TerminalApplication(TerminalApplication::terminal).bundleIdentifier());
}

void IntegrationsSettingsView::showEvent(QShowEvent* event) {
    GroupedForm::showEvent(event);
    // Shown as a pane: on opening the window with it selected or switching to it, not on un-minimising.
    if (!event->spontaneous())
        normalizeStoredSettings();
}

void IntegrationsSettingsView::normalizeStoredSettings() {
    // Settles the stored selection before fillPickers reads it to choose the current item.
    syncEditorSelection();
    const QList<TerminalApplication> installed = TerminalApplication::installed(*model.services().workspace);
    // Written every time, changed or not.
    defaults.setString(
        TerminalApplication::defaultsKey,
        TerminalApplication::resolved(defaults.string(TerminalApplication::defaultsKey), installed)
            .bundleIdentifier());
    // What is installed may have changed since the pane was last shown.
    fillPickers();
}

void IntegrationsSettingsView::syncEditorSelection() {
    const AppServices& services = model.services();
    // Runs before the selection is read, so that the lines below work on the migrated values.
    ExternalEditor::migrateLegacySettings(defaults, *services.bundle);
    const QString current = rawValue(ExternalEditor::current(defaults, *services.workspace));
    // Compares with the raw stored value, where a missing key reads as empty, so a first run
    // stores the resolved editor as well.
    if (selection() != current)
        defaults.setString(ExternalEditor::selectionKey, current);
    if (customArguments().isEmpty())
        defaults.setString(ExternalEditor::argumentsKey, targetPath);
    Q_EMIT model.changed();
}

void IntegrationsSettingsView::chooseEditorPath() {
    ModalDialogs* dialogs = model.services().dialogs.get();
    if (!dialogs)
        return;
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose an Editor or Executable");
    request.prompt = QStringLiteral("Choose");
    request.canChooseFiles = true;
    request.canChooseDirectories = true;
    request.allowsMultipleSelection = false;
    // The folder of the current path, else where executables live on Linux.
    const QString current = customPath();
    // Opens the folder that contains the current choice: "/opt/ed/bin/ed" starts in "/opt/ed/bin".
    // Cleaning the path first drops a trailing slash; otherwise "/opt/app/" would open "/opt/app"
    // itself rather than "/opt".
    request.directory =
        current.isEmpty() ? QStringLiteral("/usr/bin") : QFileInfo(QDir::cleanPath(current)).absolutePath();
    const std::optional<QList<QUrl>> chosen = dialogs->ask(request, this);
    // The pane may be retired while the panel is open, so that is tested before any member is
    // used. The other tests cover a cancelled panel, an empty choice and a URL that is no local
    // file, and each leaves the stored path as it was.
    if (NestedEventLoop::isRetired(this) || !chosen || chosen->isEmpty() ||
        chosen->first().toLocalFile().isEmpty())
        return;
    // The field is not set here; it follows through storedSettingChanged, as it does for a write
    // from elsewhere.
    defaults.setString(ExternalEditor::pathKey, chosen->first().toLocalFile());
}

// Keys other than these four are ignored. A new selection needs the wider updateEditor, since it
// decides whether the path and arguments rows are shown at all.
void IntegrationsSettingsView::storedSettingChanged(const QString& key) {
    if (key == ExternalEditor::selectionKey || key == ExternalEditor::pathKey) {
        if (key == ExternalEditor::selectionKey)
            updateEditor();
        else
            updatePath();
        updateHelpText();
        // The menus name the chosen editor but read it from the store: this redraws them.
        Q_EMIT model.changed();
    } else if (key == ExternalEditor::argumentsKey) {
        updateArguments();
    } else if (key == TerminalApplication::defaultsKey) {
        updateTerminal();
    }
}

void IntegrationsSettingsView::fillPickers() {
    Workspace& workspace = *model.services().workspace;
    // Clearing also loses the current item, and adding to an empty picker makes the first entry
    // current. The update calls at the end put the stored choice back.
    editors->clear();
    for (const ExternalEditor editor : ExternalEditor::installedEditors(workspace))
        editors->addItem(editor.displayName(), editor.id());
    terminals->clear();
    for (const TerminalApplication application : TerminalApplication::installed(workspace))
        terminals->addItem(application.displayName(), application.bundleIdentifier());
    // With no terminal found there is nothing to choose.
    terminals->setEnabled(terminals->count() > 0);
    updateEditor();
    updateTerminal();
    updateHelpText();
}

void IntegrationsSettingsView::updateEditor() {
    const QString chosen = selection();
    // An editor that is stored but not in the list leaves the picker blank; the stored value is
    // not altered here.
    selectTagged(editors, chosen);
    // Also for a selection that names no editor at all: the custom editor is then what is edited.
    const std::optional<ExternalEditor> editor = fromRawValue<ExternalEditor>(chosen);
    const bool custom = !editor || *editor == ExternalEditor::other;
    pathRow->setVisible(custom);
    argumentsRow->setVisible(custom);
    // Both calls must follow the setVisible calls above, because the warnings depend on whether
    // their rows are hidden.
    updatePath();
    updateArguments();
}

void IntegrationsSettingsView::updatePath() {
    const QString current = customPath();
    // While the user types, the store already equals the field. Setting the text anyway would move
    // the cursor to the end, so inserting a letter in the middle would throw it out of place.
    if (path->text() != current)
        path->setText(current);
    // Asks isHidden rather than isVisible because the constructor also gets here, before the pane
    // is on screen, when isVisible would be false for every row. An empty path shows no warning.
    pathWarningRow->setVisible(!pathRow->isHidden() && !current.isEmpty() &&
                               !ExternalEditor::isUsableEditorPath(current, *model.services().bundle));
}

void IntegrationsSettingsView::updateArguments() {
    const QString current = customArguments();
    if (arguments->text() != current)
        arguments->setText(current);
    const std::optional<QString> message = ExternalEditorArguments::validationMessage(current);
    // A valid string gives no message, so the old text is cleared as its row is hidden.
    argumentsProblem->setText(message.value_or(QString()));
    argumentsWarningRow->setVisible(!argumentsRow->isHidden() && message.has_value());
}

void IntegrationsSettingsView::updateTerminal() {
    // With nothing stored, the standard terminal's identifier is looked up; if that is not in the
    // list either, no item is selected.
    selectTagged(terminals, terminalBundleIdentifier());
}

void IntegrationsSettingsView::updateHelpText() {
    // One pass over both values, so a name holding "%2" stays as it is.
    help->setText(tr("%1 passes the selected file, or the repository when no file is selected. "
                     "Use %2 wherever the target path should appear in custom arguments.")
                      .arg(openInTitle(model.editorName(), tr(openInText)), targetPath));
}

} // namespace tandril
