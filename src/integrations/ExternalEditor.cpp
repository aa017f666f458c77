/*
 * Works out which editor opens files, from the choice kept in the user defaults and the
 * applications the workspace can find. The installation checks rest on bundleIdentifiers():
 * applicationURL() looks each one up, and installedEditors() and current() build on its answer.
 * migrateLegacySettings() writes the keys that current() and selectedDisplayName() read, so an
 * older setting counts only once it has run. `other` has no bundle identifier, so the methods
 * treat it apart and describe it by the stored path.
 */
#include "integrations/ExternalEditor.h"

#include "integrations/ExternalEditorArguments.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

namespace tandril {

namespace {

// Paths as the user or a panel wrote them may end in a slash; the last component is what counts.
QString lastComponent(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    // A path such as "/" has no last component, so the cleaned path stands in for the name.
    return name.isEmpty() ? clean : name;
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is no extension: "Foo.1.app" becomes "Foo.1", while ".app" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

const QString& ExternalEditor::id() const {
    // Built once and kept, because the caller gets a reference into the list.
    static const QList<QString> ids = [] {
        QList<QString> texts;
        for (const ExternalEditor editor : allCases<ExternalEditor>())
            texts.append(rawValue(editor));
        return texts;
    }();
    // The case's number is the index, so allCases() must yield the editors in the order in which
    // the enum declares them.
    return ids[value];
}

QString ExternalEditor::displayName() const {
    switch (value) {
    case sublimeText:
        return QStringLiteral("Sublime Text");
    case textMate:
        return QStringLiteral("TextMate");
    case vsCode:
        return QStringLiteral("VS Code");
    case xcode:
        return QStringLiteral("Xcode");
    case other:
        break;
    }
    return QStringLiteral("Other…");
}

QStringList ExternalEditor::bundleIdentifiers() const {
    switch (value) {
    case sublimeText:
        // Newest first: with versions 4 and 3 both installed, applicationURL() returns version 4.
        return {QStringLiteral("com.sublimetext.4"), QStringLiteral("com.sublimetext.3"),
                QStringLiteral("com.sublimetext.2")};
    case textMate:
        return {QStringLiteral("com.macromates.TextMate")};
    case vsCode:
        return {QStringLiteral("com.microsoft.VSCode")};
    case xcode:
        return {QStringLiteral("com.apple.dt.Xcode")};
    case other:
        break;
    }
    return {};
}

std::optional<QUrl> ExternalEditor::applicationURL(Workspace& workspace) const {
    for (const QString& identifier : bundleIdentifiers()) {
        if (auto url = workspace.applicationURL(identifier))
            return url;
    }
    // Also the result for `other`, whose list of identifiers is empty; callers must test for it
    // before reading this as "not installed".
    return std::nullopt;
}

QList<ExternalEditor> ExternalEditor::installedEditors(Workspace& workspace) {
    QList<ExternalEditor> editors;
    for (const ExternalEditor editor : allCases<ExternalEditor>()) {
        if (editor == other || editor.applicationURL(workspace))
            editors.append(editor);
    }
    return editors;
}

ExternalEditor ExternalEditor::current(const UserDefaults& defaults, Workspace& workspace) {
    if (const auto stored = defaults.string(selectionKey)) {
        // An unknown raw value or an editor that is gone falls through to the search below. The
        // stored value is left as it is, so the choice holds again once its application is back.
        if (const auto editor = fromRawValue<ExternalEditor>(*stored)) {
            if (*editor == other || editor->applicationURL(workspace))
                return *editor;
        }
    }
    for (const ExternalEditor editor : installedEditors(workspace)) {
        // installedEditors() includes `other` in every case; skipping it leaves the final return
        // as the one way to reach it here.
        if (editor != other)
            return editor;
    }
    return other;
}

void ExternalEditor::migrateLegacySettings(UserDefaults& defaults, const Bundle& bundle) {
    // A selection already stored ends the migration, which is what makes it run only once.
    if (defaults.string(selectionKey))
        return;
    const auto legacyPath = defaults.string(legacyKey);
    // Nothing is written when the old path no longer exists, so a later call tries again.
    if (!legacyPath || !QFileInfo::exists(*legacyPath))
        return;

    std::optional<ExternalEditor> known;
    // A path that opens as no bundle, or a bundle without an identifier, leaves `known` empty and
    // is kept as a custom editor.
    if (const auto info = bundle.open(*legacyPath); info && info->identifier) {
        for (const ExternalEditor editor : allCases<ExternalEditor>()) {
            if (editor.bundleIdentifiers().contains(*info->identifier)) {
                known = editor;
                break;
            }
        }
    }
    if (known) {
        defaults.setString(selectionKey, rawValue(*known));
    } else {
        // `other` alone is a plain Case; the wrapping gives rawValue() the type for which
        // EnumerationCases is specialised.
        defaults.setString(selectionKey, rawValue(ExternalEditor(other)));
        defaults.setString(pathKey, *legacyPath);
    }
    // Arguments already stored are kept. The default is the placeholder alone, so the target path
    // becomes the single argument.
    if (!defaults.string(argumentsKey))
        defaults.setString(argumentsKey, QLatin1String(ExternalEditorArguments::targetPathPlaceholder));
}

bool ExternalEditor::isApplicationBundle(const QString& path, const Bundle& bundle) {
    // The suffix is compared first, so a path without it is never opened as a bundle.
    // "/Apps/Foo.APP/" passes this part, as the trailing slash is dropped and case is ignored.
    return QFileInfo(lastComponent(path)).suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 &&
           bundle.open(path).has_value();
}

bool ExternalEditor::isUsableEditorPath(const QString& path, const Bundle& bundle) {
    if (isApplicationBundle(path, bundle))
        return true;
    // A folder can carry the executable bit; it is still no program to start.
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

std::optional<QString> ExternalEditor::applicationDisplayName(const QString& path, const Bundle& bundle) {
    if (path.isEmpty())
        return std::nullopt;
    if (const auto info = bundle.open(path)) {
        if (info->displayName)
            return info->displayName;
        if (info->name)
            return info->name;
    }
    // Last resort for a bundle without names or a path that is no bundle: "/Apps/Foo.app/" gives
    // "Foo".
    return withoutExtension(lastComponent(path));
}

QString ExternalEditor::selectedDisplayName(const UserDefaults& defaults, Workspace& workspace,
                                            const Bundle& bundle) {
    const ExternalEditor editor = current(defaults, workspace);
    if (editor != other)
        return editor.displayName();
    // A missing path is read as an empty one, for which applicationDisplayName() returns no value,
    // so the general word is shown.
    return applicationDisplayName(defaults.string(pathKey).value_or(QString()), bundle)
        .value_or(QStringLiteral("Editor"));
}

size_t qHash(ExternalEditor editor, size_t seed) noexcept {
    // The leading :: reaches Qt's overload for int, which the qHash functions of this namespace
    // would otherwise hide.
    return ::qHash(static_cast<int>(ExternalEditor::Case(editor)), seed);
}

} // namespace tandril
