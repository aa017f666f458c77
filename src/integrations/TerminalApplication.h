#pragma once

#include "model/Enumeration.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

namespace tandril {

class Workspace;

// The terminal application that opens repository folders; its raw value is its bundle identifier.
class TerminalApplication {
public:
    enum Case { terminal, iTerm, ghostty };

    constexpr TerminalApplication(Case value)
        : value(value) {}
    constexpr operator Case() const { return value; }

    static constexpr QLatin1String defaultsKey{"defaultTerminal.v1"};

    QString bundleIdentifier() const;
    // The name shown in Settings.
    QString displayName() const;

    // In case order, those the workspace finds installed.
    static QList<TerminalApplication> installed(Workspace& workspace);
    // The stored choice while installed; else Terminal when it is installed or nothing is; else the first.
    static TerminalApplication resolved(const std::optional<QString>& stored,
                                        const QList<TerminalApplication>& installed);

private:
    Case value;
};

size_t qHash(TerminalApplication application, size_t seed = 0) noexcept;

template <>
struct EnumerationCases<TerminalApplication> {
    static constexpr std::array<std::pair<TerminalApplication, const char*>, 3> cases{{
        {TerminalApplication::terminal, "com.apple.Terminal"},
        {TerminalApplication::iTerm, "com.googlecode.iterm2"},
        {TerminalApplication::ghostty, "com.mitchellh.ghostty"},
    }};
};

} // namespace tandril
