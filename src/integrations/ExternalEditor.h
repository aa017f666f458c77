#pragma once

#include "model/Enumeration.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tandril {

class Bundle;
class UserDefaults;
class Workspace;

// The editor that opens files and repositories: a known application found by bundle identifier, or
// `other`, the custom editor configured by path and argument string. Look-ups ask the workspace every
// time, so installing or removing an editor takes effect at once.
class ExternalEditor {
public:
    enum Case { sublimeText, textMate, vsCode, xcode, other };

    constexpr ExternalEditor(Case value)
        : value(value) {}
    constexpr operator Case() const { return value; }

    static constexpr QLatin1String selectionKey{"externalEditor.selection.v2"};
    static constexpr QLatin1String pathKey{"externalEditor.path.v2"};
    static constexpr QLatin1String argumentsKey{"externalEditor.arguments.v2"};
    static constexpr QLatin1String legacyKey{"externalEditor.v1"};

    const QString& id() const;
    QString displayName() const;
    // Tried in this order; none for `other`.
    QStringList bundleIdentifiers() const;
    std::optional<QUrl> applicationURL(Workspace& workspace) const;

    // The installed known editors in case order, then `other`.
    static QList<ExternalEditor> installedEditors(Workspace& workspace);
    // The stored choice while it is usable, else the first installed known editor, else `other`.
    static ExternalEditor current(const UserDefaults& defaults, Workspace& workspace);
    // Moves the older setting (an editor application's path) to the newer keys once; the older key stays.
    static void migrateLegacySettings(UserDefaults& defaults, const Bundle& bundle);
    static bool isApplicationBundle(const QString& path, const Bundle& bundle);
    // What a custom editor's path must be: an application bundle or an executable file.
    static bool isUsableEditorPath(const QString& path, const Bundle& bundle);
    static std::optional<QString> applicationDisplayName(const QString& path, const Bundle& bundle);
    // The name in "Open in …" and in the custom editor's error titles.
    static QString selectedDisplayName(const UserDefaults& defaults, Workspace& workspace,
                                       const Bundle& bundle);

private:
    Case value;
};

size_t qHash(ExternalEditor editor, size_t seed = 0) noexcept;

template <>
struct EnumerationCases<ExternalEditor> {
    static constexpr std::array<std::pair<ExternalEditor, const char*>, 5> cases{{
        {ExternalEditor::sublimeText, "sublimeText"},
        {ExternalEditor::textMate, "textMate"},
        {ExternalEditor::vsCode, "vsCode"},
        {ExternalEditor::xcode, "xcode"},
        {ExternalEditor::other, "other"},
    }};
};

} // namespace tandril
