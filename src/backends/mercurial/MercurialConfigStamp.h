#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <sys/types.h>

namespace tandril::MercurialBackend {

// How one file or folder looks on disk: device, inode, size, mode, and the modification and change times
// to the nanosecond; or its absence. hg compares whole seconds and the size, so an edit that keeps the size
// within one second is told apart only by these.
struct FileLook {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    quint32 mode = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    friend bool operator==(const FileLook&, const FileLook&) = default;
};

// One look per path, in order. Two equal stamps of the same paths mean that no such file was changed,
// replaced, added or removed in between. Only metadata is read, so a FIFO never blocks it.
using Stamp = std::vector<FileLook>;
Stamp stampOf(const QStringList& paths);

// Whether a file of the stamp was written at or after the moment (nanoseconds since 1970), or so shortly
// before it that the file system's coarse clock cannot tell the two apart.
bool touchedSince(const Stamp& stamp, qint64 moment);

// Whether a file changed between the two stamps in a way that hg's own check of a file it keeps read
// cannot see: the same file, size and mode, its times within the same whole seconds (an edit in place
// within the second of a read).
bool changedUnseenByHg(const Stamp& then, const Stamp& now);

// What a server's own "config --debug" says about what it read (configurationSourceArguments, then
// parseConfigurationSources on its output).
struct ConfigurationSources {
    // Every configuration file hg looked for ("read config from:", present or not) and every file an item
    // came from (the repository's, a share's source, what "%include" pulled in).
    QStringList files;
    // The repository's root, as hg says it.
    QString root;
    // The values of "ui.ignore" and "ui.ignore.NAME", as written.
    QStringList ignoreSettings;
    // The paths of extensions loaded from a file, as written.
    QStringList extensionPaths;
    // Whether a pre-status, post-status or fail-status hook (with or without a ".name") is configured.
    bool statusHooked = false;
    // The files the server's enabled extensions were loaded from, as its "debugextensions" says
    // (extensionListingArguments, then addLoadedExtensions on its output); none for those that come with hg.
    QStringList extensionFiles;
    // An enabled extension changes what a status lists, so that parts of one may not add up to the whole.
    bool statusExtended = false;
};

// The command (after the runner's fixed arguments) that makes a server tell what it read.
QStringList configurationSourceArguments();
// hg config --debug -T '{source}\0{name}\0{value}\0': the files hg looked for, one a line, then each item
// as its source, name and value, each ended by a NUL.
//   read config from: /usr/etc/mercurial/hgrc
//   read config from: /home/ann/.hgrc
//   /work/repo/.hg/hgrc:2\0ui.ignore\0~/.hgignore\0repo\0bundle.mainreporoot\0/work/repo\0
ConfigurationSources parseConfigurationSources(const QByteArray& output);

// The command (after the runner's fixed arguments) that makes a server tell which extensions it loaded.
QStringList extensionListingArguments();
// hg debugextensions -T '{name}\0{if(bundled,"bundled")}\0{source}\0': each enabled extension's name,
// whether it comes with hg, and the file it was loaded from.
//   largefiles\0bundled\0/usr/lib/python3/dist-packages/hgext/largefiles/__init__.py\0
//   helper\0\0/home/ann/hg/helper.py\0
void addLoadedExtensions(ConfigurationSources& sources, const QByteArray& output);

// Every file whose change means that a command server of program in directory may no longer answer as
// plain hg would: the configuration files hg reads in that environment (HGRCPATH's entries, a folder
// standing for its *.rc files, or else the system's and the user's files; the repository's .hg/hgrc and
// hgrc-not-shared; a share's source .hg/hgrc), whatever these name with %include, the repository's
// requirements, the ignore files (the root .hgignore, those that "ui.ignore" settings name, and what any of
// them pulls in with "include:" or "subinclude:", at any depth), and the hg program itself. sources, what
// the server said it read, adds what only hg knows: the hg installation's own files, with the hgrc.d
// folder beside each hgrc, the ignore settings, and extension files: for a package every Python file in it,
// for a module its file and the Python files beside it, which it may import. Files are read only when they
// are small regular files, so a FIFO never blocks it.
QStringList watchedFiles(const QString& directory, const QProcessEnvironment& environment,
                         const QString& program, const std::optional<ConfigurationSources>& sources);

} // namespace tandril::MercurialBackend
