#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tandril::test {

// Everything the application reads of a repository through its tool's backend, one line or text after
// another, with a failure's description in place of what failed: the snapshot, the working files' diffs,
// every history entry with its changed files and their diffs, and the diff from compareWith to
// the working copy's parent. Two readings are equal when the application would show the same.
QStringList readEverything(const Repository& repository, const QString& compareWith);

// While it lives, the sealed global configuration of the tool (Git's ~/.gitconfig, Mercurial's HGRCPATH
// file) holds these lines after its own.
class GlobalSettings {
public:
    GlobalSettings(const QString& file, const QByteArray& settings);
    ~GlobalSettings();
    GlobalSettings(const GlobalSettings&) = delete;
    GlobalSettings& operator=(const GlobalSettings&) = delete;

private:
    QString file;
    QByteArray sealed;
};

} // namespace tandril::test
