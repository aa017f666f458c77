#pragma once

#include <QString>

namespace tandril {

// The title of what opens a file or a repository in the chosen editor, in the menus, in the settings'
// help and on the alert of a failed opening: "Open in " and the editor's name. The template is source
// text; a view passes its own tr() of it, the model the text itself.
inline constexpr char openInText[] = "Open in %1";

inline QString openInTitle(const QString& editorName,
                           const QString& translatedText = QLatin1String(openInText)) {
    return translatedText.arg(editorName);
}

} // namespace tandril
