#pragma once

#include "model/Repository.h"

#include <QString>

namespace tandril {

// What an ignore pattern made from a changed file's path covers.
enum class IgnoreScope {
    file,      // that one file, at its place under the repository root
    folder,    // that one folder with everything in it
    extension, // every file whose name ends in the extension, in any folder
};

namespace IgnorePatterns {

// The file at the repository root that holds the kind's ignore patterns: ".gitignore" or ".hgignore".
QString fileName(RepositoryKind kind);
// Whether the path, relative to the repository root, names either kind's ignore file, in any folder.
bool namesAnIgnoreFile(const QString& path);

// The ignore-file line that covers exactly the scope's target, whatever characters its name holds: the
// characters the kind's ignore syntax gives a meaning to are escaped, so that "[ab].txt" ignores neither
// "a.txt" nor "b.txt". `name` is the repository-relative path of the file or folder, or the extension
// with its dot (".txt"). Git lines are anchored with "/" where the scope is a place; Mercurial ones
// carry their own "rootglob:" syntax there, since its glob lines would match at any depth.
QString fromPath(IgnoreScope scope, const QString& name, RepositoryKind kind);

} // namespace IgnorePatterns
} // namespace tandril
