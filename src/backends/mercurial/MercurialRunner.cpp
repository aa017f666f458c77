#include "backends/mercurial/MercurialRunner.h"

#include "backends/ChildProcess.h"
#include "model/Text.h"

#include <QDir>
#include <QFileInfo>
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

std::optional<Invocation> invocation() {
    const std::optional<QString> hg = executablePath();
    if (!hg)
        return std::nullopt;
    Invocation chosen{*hg, childEnvironment()};
    const QString chg = QFileInfo(*hg).dir().filePath(QStringLiteral("chg"));
    const QFileInfo chgInfo(chg);
    if (chg != *hg && chgInfo.isFile() && chgInfo.isExecutable()) {
        chosen.program = chg;
        chosen.environment.insert(QStringLiteral("CHGHG"), *hg);
    }
    return chosen;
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
    const std::optional<Invocation> tool = invocation();
    if (!tool)
        throw MercurialFailure::notInstalled();
    return ChildProcess::runTool<MercurialFailure>(tool->program, fixedArguments(), arguments, directory,
                                                   tool->environment, errorFile, accepted);
}

} // namespace tandril::MercurialBackend
