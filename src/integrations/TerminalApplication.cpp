/*
 * Finds the installed terminal applications and picks the one to use. installed() asks the
 * workspace for each bundle identifier, and resolved() chooses from such a list without asking the
 * workspace itself, so its answer is only as current as the list.
 */
#include "integrations/TerminalApplication.h"

#include "platform/Workspace.h"

#include <QHashFunctions>

namespace tandril {

QString TerminalApplication::bundleIdentifier() const {
    return rawValue(*this);
}

QString TerminalApplication::displayName() const {
    switch (value) {
    case terminal:
        return QStringLiteral("Terminal");
    case iTerm:
        return QStringLiteral("iTerm");
    case ghostty:
        break;
    }
    return QStringLiteral("Ghostty");
}

QList<TerminalApplication> TerminalApplication::installed(Workspace& workspace) {
    QList<TerminalApplication> found;
    for (const TerminalApplication application : allCases<TerminalApplication>()) {
        if (workspace.applicationURL(application.bundleIdentifier()))
            found.append(application);
    }
    return found;
}

TerminalApplication TerminalApplication::resolved(const std::optional<QString>& stored,
                                                  const QList<TerminalApplication>& installed) {
    if (stored) {
        // An unknown raw value and an application missing from the list both fall through to the
        // default.
        if (const auto application = fromRawValue<TerminalApplication>(*stored);
            application && installed.contains(*application))
            return *application;
    }
    // The empty list must be caught here, since first() needs an element. With iTerm and Ghostty
    // alone, in that order, iTerm is returned.
    if (installed.isEmpty() || installed.contains(terminal))
        return terminal;
    return installed.first();
}

size_t qHash(TerminalApplication application, size_t seed) noexcept {
    return ::qHash(static_cast<int>(TerminalApplication::Case(application)), seed);
}

} // namespace tandril
