#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Finding and starting applications the freedesktop way. The GIO calls stay in the source file: GLib's
// headers and Qt's keyword macros do not mix.
namespace tandril::DesktopApplications {

// The bundle identifier that stands for the desktop's terminal emulator.
inline constexpr char terminalIdentifier[] = "com.apple.Terminal";

// What a search for the terminal that finds none says: what is missing, where it was looked for, and so
// what to install.
QString missingTerminalMessage();

// The application an identifier names: a desktop entry file, or for the terminal possibly an executable.
// First the desktop entry "<identifier>.desktop", then the entries known for it. No value when nothing
// is installed, or when the identifier is not a plain desktop id.
std::optional<QString> locate(const QString& identifier);

// Starts an application found by locate() with the given URIs. A working directory, when given, is the
// folder the new process starts in. Returns the failure's message, or no value when it started.
std::optional<QString> launch(const QString& application, const QStringList& uris,
                              const std::optional<QString>& workingDirectory = std::nullopt);

// Starts the program detached with the arguments, in the working directory when one is given: the one
// place where the platform's launches start a program themselves. Returns the failure's message.
std::optional<QString> startExecutable(const QString& program, const QStringList& arguments,
                                       const std::optional<QString>& workingDirectory = std::nullopt);

// Opens a URI with the application the desktop chose for its type. Returns the failure's message.
std::optional<QString> launchDefault(const QString& uri);

} // namespace tandril::DesktopApplications
