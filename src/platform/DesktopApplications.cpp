// GIO first: its headers name struct members "signals".
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include "platform/DesktopApplications.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace tandril::DesktopApplications {

namespace {

// Gives up one reference instead of destroying the object, so an object that GIO still refers to
// lives on.
template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter<T>>;

// Owns the error that a GIO call may fill in and frees it when the scope ends. message() copies
// the text, so a message returned to the caller outlives the holder; without an error it is empty.
struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() { g_clear_error(&error); }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// Applications that exist only on macOS: nothing on Linux stands in for them.
const QSet<QString>& unavailableIdentifiers() {
    static const QSet<QString> identifiers{QStringLiteral("com.macromates.TextMate"),
                                           QStringLiteral("com.apple.dt.Xcode"),
                                           QStringLiteral("com.googlecode.iterm2")};
    return identifiers;
}

// The desktop entries that the applications' Linux packages install.
const QHash<QString, QString>& knownEntries() {
    // Several identifiers may lead to one entry: the three Sublime Text identifiers all give
    // sublime_text.desktop.
    static const QHash<QString, QString> entries{
        {QStringLiteral("com.sublimetext.4"), QStringLiteral("sublime_text.desktop")},
        {QStringLiteral("com.sublimetext.3"), QStringLiteral("sublime_text.desktop")},
        {QStringLiteral("com.sublimetext.2"), QStringLiteral("sublime_text.desktop")},
        {QStringLiteral("com.microsoft.VSCode"), QStringLiteral("code.desktop")},
        {QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("com.mitchellh.ghostty.desktop")},
    };
    return entries;
}

// Debian's alternative first, then the terminal emulators of the common desktops.
const QStringList& terminalExecutables() {
    // The order is the preference, since locate() takes the first name that it finds as an
    // executable.
    static const QStringList names{
        QStringLiteral("x-terminal-emulator"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("kgx"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("tilix"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("foot"),
        QStringLiteral("xterm"),
    };
    return names;
}

// Looks the id up among the installed entries and returns the path of the entry's file, not the
// id. That path keeps its ".desktop" suffix, by which launch() later tells it from an executable.
std::optional<QString> desktopEntry(const QString& desktopId) {
    const QByteArray id = desktopId.toUtf8();
    GObjectPointer<GDesktopAppInfo> info(g_desktop_app_info_new(id.constData()));
    if (!info)
        return std::nullopt;
    const char* fileName = g_desktop_app_info_get_filename(info.get());
    if (!fileName)
        return std::nullopt;
    return QString::fromUtf8(fileName);
}

// The suffix alone decides how an application is started: "/usr/share/applications/code.desktop"
// goes through GIO, "/usr/bin/xterm" is run as a program.
bool isDesktopEntry(const QString& application) {
    return application.endsWith(QLatin1String(".desktop"));
}

// Runs in the new process between fork and exec, so it only calls what is safe there.
void enterFolder(gpointer folder) {
    // A child that cannot enter the folder must not go on to start the application somewhere else.
    // _exit ends it without running the exit handlers or flushing the buffers it copied from the
    // parent.
    if (chdir(static_cast<const char*>(folder)) != 0)
        _exit(127);
}

// Loads the entry afresh from its file and lets GIO build the command line from it, with the URIs
// passed on as URIs. An entry that does not load gives a message of its own, because GIO reports
// no error for it.
std::optional<QString> launchEntry(const QString& application, const QStringList& uris,
                                   const std::optional<QString>& workingDirectory) {
    const QByteArray fileName = QFile::encodeName(application);
    GObjectPointer<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(fileName.constData()));
    if (!info)
        return QStringLiteral("The application “%1” cannot be opened.").arg(application);

    // The GList below holds bare pointers into these byte arrays, so they have to stay alive and
    // unchanged until the launch call has returned.
    QList<QByteArray> encoded;
    for (const QString& uri : uris)
        encoded.append(uri.toUtf8());
    GList* list = nullptr;
    for (QByteArray& uri : encoded)
        list = g_list_append(list, uri.data());
    // Encoded before the fork, because allocating memory between fork and exec is not safe; the
    // child only reads the finished bytes.
    QByteArray folder = workingDirectory ? QFile::encodeName(*workingDirectory) : QByteArray();

    GErrorHolder error;
    // The setup function and its folder are passed together or not at all, so enterFolder never
    // sees a null folder. G_SPAWN_SEARCH_PATH lets the entry name its program without a path.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info.get(), list, nullptr, G_SPAWN_SEARCH_PATH, workingDirectory ? enterFolder : nullptr,
        workingDirectory ? folder.data() : nullptr, nullptr, nullptr, &error.error);
    // Frees the list's nodes only; the strings still belong to the byte arrays.
    g_list_free(list);
    if (!launched)
        return error.message();
    return std::nullopt;
}

std::optional<QString> launchExecutable(const QString& application, const QStringList& uris,
                                        const std::optional<QString>& workingDirectory) {
    QStringList arguments;
    for (const QString& uri : uris) {
        const QUrl url(uri);
        arguments.append(url.isLocalFile() ? url.toLocalFile() : uri);
    }
    return startExecutable(application, arguments, workingDirectory);
}

} // namespace

std::optional<QString> startExecutable(const QString& program, const QStringList& arguments,
                                       const std::optional<QString>& workingDirectory) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Without a folder the program starts in this process's own working directory.
    if (workingDirectory)
        process.setWorkingDirectory(*workingDirectory);
    // The program runs on after this QProcess is destroyed. The result only tells whether it
    // started, not how it ends.
    if (!process.startDetached())
        return QStringLiteral("The application “%1” cannot be started.").arg(program);
    return std::nullopt;
}

QString missingTerminalMessage() {
    const QStringList& names = terminalExecutables();
    return QStringLiteral("No terminal emulator was found. Install one: Tandril looks for a desktop entry "
                          "named %1.desktop, then for %2 and %3 on PATH.")
        .arg(QLatin1String(terminalIdentifier), names.first(names.size() - 1).join(QStringLiteral(", ")),
             names.last());
}

std::optional<QString> locate(const QString& identifier) {
    // The identifier becomes a file name: only the characters of a desktop id, never a path.
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // The pattern refuses an empty identifier and one with a slash, but it lets dots through, so a
    // leading dot is refused separately: ".." would match it.
    if (!plainId.match(identifier).hasMatch() || identifier.startsWith(QLatin1Char('.')) ||
        unavailableIdentifiers().contains(identifier))
        return std::nullopt;
    if (auto entry = desktopEntry(identifier + QLatin1String(".desktop")))
        return entry;
    // A known identifier ends the search here even when its entry is not installed. For
    // "com.microsoft.VSCode" the lookups are com.microsoft.VSCode.desktop, then code.desktop, then
    // no value.
    if (const auto known = knownEntries().constFind(identifier); known != knownEntries().constEnd())
        return desktopEntry(*known);
    // Reached only when no entry is named after the terminal identifier. This is the one case that
    // returns an executable's path instead of a desktop entry.
    if (identifier == QLatin1String(terminalIdentifier)) {
        for (const QString& name : terminalExecutables()) {
            const QString executable = QStandardPaths::findExecutable(name);
            if (!executable.isEmpty())
                return executable;
        }
    }
    return std::nullopt;
}

std::optional<QString> launch(const QString& application, const QStringList& uris,
                              const std::optional<QString>& workingDirectory) {
    // Checked before anything is started, for both kinds of application, so that a missing folder
    // comes back as a message instead of failing in the new process.
    if (workingDirectory && !QFileInfo(*workingDirectory).isDir())
        return QStringLiteral("The folder “%1” does not exist.").arg(*workingDirectory);
    if (isDesktopEntry(application))
        return launchEntry(application, uris, workingDirectory);
    return launchExecutable(application, uris, workingDirectory);
}

std::optional<QString> launchDefault(const QString& uri) {
    const QByteArray encoded = uri.toUtf8();
    GErrorHolder error;
    // GIO fills the error only when the call fails, so the message is read on that path alone.
    if (!g_app_info_launch_default_for_uri(encoded.constData(), nullptr, &error.error))
        return error.message();
    return std::nullopt;
}

} // namespace tandril::DesktopApplications
