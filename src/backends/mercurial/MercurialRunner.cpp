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

QProcessEnvironment childEnvironment() {
    // Mercurial's own switch for programs that read its output: a user's [defaults] (status = -q hides
    // untracked files), [alias] (log = log -l 1), localisation and other output settings are turned off,
    // while the user's identity and extensions stay. An inherited HGPLAINEXCEPT would let some back in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HGPLAIN"), QStringLiteral("1"));
    environment.remove(QStringLiteral("HGPLAINEXCEPT"));
    return environment;
}

CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                  const QSet<qint32>& accepted) {
    const QString errorFile =
        QStringLiteral("ostvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".stderr");
    return ChildProcess::runTool<MercurialFailure>(executablePath(), fixedArguments(), arguments, directory,
                                                   childEnvironment(), errorFile, accepted);
}

} // namespace tandril::MercurialBackend
