#include "support/MercurialAliases.h"

#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace tandril::test {
namespace {

// The real hg with aliases let through plain mode, whatever the backend put into its environment.
QString aliasingWrapper() {
    static const QString path = [] {
        const QString wrapper = sealedHome() + QStringLiteral("/hg-with-aliases");
        const QString hg = QStandardPaths::findExecutable(QStringLiteral("hg"));
        QFile file(wrapper);
        if (hg.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the hg wrapper");
        file.write("#!/bin/sh\nHGPLAINEXCEPT=alias exec '" + QFile::encodeName(hg) + "' \"$@\"\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return wrapper;
    }();
    return path;
}

} // namespace

MercurialAliases::MercurialAliases(const ScratchRepository& repository)
    : repository(repository) {
    if (qEnvironmentVariableIsSet("HG"))
        previousTool = qgetenv("HG");
    qputenv("HG", QFile::encodeName(aliasingWrapper()));
}

MercurialAliases::~MercurialAliases() {
    if (previousTool)
        qputenv("HG", *previousTool);
    else
        qunsetenv("HG");
}

void MercurialAliases::output(const QString& command, const QByteArray& output) const {
    const QString file = QStringLiteral(".hg/alias-output-") + command;
    repository.write(file, output);
    // The "#" turns the arguments that hg appends into a comment.
    shell(command, "cat '" + repository.filePath(file).toUtf8() + "' #");
}

void MercurialAliases::shell(const QString& command, const QByteArray& shell) const {
    QFile hgrc(repository.filePath(QStringLiteral(".hg/hgrc")));
    if (!hgrc.open(QIODevice::Append))
        throw std::runtime_error("cannot write .hg/hgrc");
    // A section header of its own each time, so that whatever else the file holds stays in its section.
    hgrc.write("\n[alias]\n" + command.toUtf8() + " = !" + shell + "\n");
}

} // namespace tandril::test
