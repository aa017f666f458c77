#pragma once

#include <QString>

namespace tandril {

// A menu item's title made from data (a folder, file, repository or application name): Qt reads a
// single "&" in a title as a keyboard mnemonic and hides it, so each one is doubled to show as itself.
inline QString literalMenuText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace tandril
