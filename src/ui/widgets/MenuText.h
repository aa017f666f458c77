#pragma once

#include "model/OpenInTitle.h"

#include <QCoreApplication>
#include <QString>

namespace tandril {

// A menu item's title made from data (a folder, file, repository or application name): Qt reads a
// single "&" in a title as a keyboard mnemonic and hides it, so each one is doubled to show as itself.
inline QString literalMenuText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The item that opens a file or a repository in the chosen editor, in every menu that offers one.
inline QString openInMenuTitle(const QString& editorName) {
    return openInTitle(literalMenuText(editorName), QCoreApplication::translate("MenuText", openInText));
}

} // namespace tandril
