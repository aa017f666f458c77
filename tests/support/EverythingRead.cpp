/*
 * Flattens what a backend reads of a repository into a list of texts, so that two readings can be
 * compared with one equality test. The snapshot comes first, because its files and history entries
 * decide which diffs are asked for next. Every backend read goes through one wrapper that turns a
 * Failure into a line, so a failing read doesn't end the reading. GlobalSettings changes a tool's
 * configuration file around such readings and puts the earlier bytes back.
 */
#include "support/EverythingRead.h"

#include "support/ScratchRepository.h"

#include "backends/RepositoryBackend.h"
#include "backends/SnapshotReuse.h"
#include "model/Failures.h"

#include <QFile>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tandril::test {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

QStringList readEverything(const Repository& repository, const QString& compareWith) {
    const RepositoryBackend& backend = RepositoryBackend::of(repository.kind);
    const QString& path = repository.path;
    QStringList lines;
    // Catches Failure only; other exceptions leave readEverything. The readers below evaluate the
    // backend call before they append, so a failed read adds its failure line and nothing else.
    const auto attempt = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const Failure& failure) {
            lines.append(u"failed: "_s + failure.description());
        }
    };
    // Stays as constructed when loadSnapshot fails: the loops below then find nothing to read, and
    // the "current" line is still written.
    RepositorySnapshot snapshot;
    attempt([&] {
        // A new one for each reading, so nothing is carried over from an earlier snapshot.
        SnapshotReuse nothingKept;
        snapshot = backend.loadSnapshot(path, nothingKept);
    });
    for (const WorkingFile& file : snapshot.files) {
        lines.append(u"file "_s + file.path + u' ' + rawValue(file.state));
        attempt([&] { lines.append(backend.workingFileDiff(file, path).result()); });
    }
    for (const Bookmark& bookmark : snapshot.bookmarks)
        lines.append(u"branch "_s + bookmark.name + u' ' + bookmark.node);
    lines.append(u"current "_s + snapshot.branch + u" default "_s + snapshot.defaultBranch);
    for (const Changeset& changeset : snapshot.history) {
        lines.append(u"entry "_s + QString::number(changeset.revision) + u' ' + changeset.node + u' ' +
                     changeset.author + u' ' + changeset.date.toString(Qt::ISODate) + u' ' +
                     changeset.branch + u' ' + changeset.bookmarks.join(u',') + u' ' +
                     changeset.tags.join(u','));
        lines.append(changeset.description);
        lines.append(u"listed: "_s + changeset.files.join(u'|'));
        // Declared outside the attempt so that it is empty after a failure, and the loop adds no
        // "changed" line.
        QList<WorkingFile> files;
        attempt([&] { files = backend.changesetFiles(changeset, path); });
        for (const WorkingFile& file : files) {
            lines.append(u"changed "_s + file.path + u' ' + rawValue(file.state));
            attempt([&] { lines.append(backend.changesetFileDiff(changeset, file, path)); });
        }
    }
    attempt([&] { lines.append(backend.compareDiff(compareWith, path)); });
    return lines;
}

GlobalSettings::GlobalSettings(const QString& file, const QByteArray& settings)
    : file(file)
    , sealed(readFile(file)) {
    // Nothing is put between the two parts: the settings start on a line of their own only if the
    // file ends in a newline or they begin with one.
    writeFile(file, sealed + settings);
}

GlobalSettings::~GlobalSettings() {
    // Writes back the bytes read at construction, so edits made in between are lost. Values over
    // the same file must end in reverse order of their creation.
    writeFile(file, sealed);
}

} // namespace tandril::test
