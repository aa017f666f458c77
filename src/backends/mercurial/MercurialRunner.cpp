#include "backends/mercurial/MercurialRunner.h"

#include "backends/ChildProcess.h"
#include "model/Text.h"

#include <QUuid>

namespace tandril::MercurialBackend {

QStringList& fixedLocations() {
    static QStringList locations{QStringLiteral("/opt/homebrew/bin/hg"), QStringLiteral("/usr/local/bin/hg"),
                                 QStringLiteral("/usr/bin/hg")};
    return locations;
}

std::optional<QString> executablePath() {
    return ChildProcess::findExecutable(QStringLiteral("HG"), fixedLocations());
}

QStringList fixedArguments() {
    return {QStringLiteral("--noninteractive"), QStringLiteral("--color"), QStringLiteral("never")};
}

CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                  const QSet<qint32>& accepted) {
    const QString errorFile =
        QStringLiteral("ostvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".stderr");
    return ChildProcess::runTool<MercurialFailure>(executablePath(), fixedArguments(), arguments, directory,
                                                   std::nullopt, errorFile, accepted);
}

} // namespace tandril::MercurialBackend
