#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tandril::PathList {

// Whether file operands of this total size still go on a command line. Linux takes at most 128 KiB in
// one argument and about 2 MiB for all arguments and the environment together; a list far below both
// keeps the command as a user would type it, and the tool's failure names the files.
bool fitsCommandLine(const QStringList& operands);

// The operands, each ended by a NUL byte, in a private file of the temporary folder that lives as long
// as this value: what git's --pathspec-from-file and hg's listfile0: read, so that no limit of the
// command line applies to a list of files however long.
class File {
public:
    // Throws Failure::malformedOutput when the file cannot be written (nothing has run then).
    template <typename Failure>
    static File write(const QStringList& operands) {
        std::optional<File> file = tryWrite(operands);
        if (!file)
            throw Failure::malformedOutput(
                QStringLiteral("could not write the list of files to a temporary file"));
        return std::move(*file);
    }

    File(File&& other) noexcept;
    File& operator=(File&&) = delete;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    const QString& path() const { return filePath; }

private:
    explicit File(QString path);
    static std::optional<File> tryWrite(const QStringList& operands);

    QString filePath;
};

} // namespace tandril::PathList
