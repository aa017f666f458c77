#include "support/MercurialAliases.h"

#include <QFile>

#include <stdexcept>

namespace tandril::test {
namespace {

void appendAlias(const ScratchRepository& repository, const QString& command, const QByteArray& shell) {
    qputenv("HGPLAINEXCEPT", "alias");
    QFile hgrc(repository.filePath(QStringLiteral(".hg/hgrc")));
    if (!hgrc.open(QIODevice::Append))
        throw std::runtime_error("cannot write .hg/hgrc");
    // A section header of its own each time, so that whatever else the file holds stays in its section.
    hgrc.write("\n[alias]\n" + command.toUtf8() + " = !" + shell + "\n");
}

} // namespace

void aliasOutput(const ScratchRepository& repository, const QString& command, const QByteArray& output) {
    const QString file = QStringLiteral(".hg/alias-output-") + command;
    repository.write(file, output);
    // The "#" turns the arguments that hg appends into a comment.
    appendAlias(repository, command, "cat '" + repository.filePath(file).toUtf8() + "' #");
}

void aliasShell(const ScratchRepository& repository, const QString& command, const QByteArray& shell) {
    appendAlias(repository, command, shell);
}

} // namespace tandril::test
