#pragma once

#include "model/Failures.h"
#include "model/Repository.h"

#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {

// Where the tool is looked for after the HG variable; tests replace them.
QStringList& fixedLocations();
std::optional<QString> executablePath();

// The program that runs an hg command, and its whole environment.
struct Invocation {
    QString program;
    QProcessEnvironment environment;
};
// hg's interpreter start-up costs 0.25-0.4 s before every command, and a refresh runs eight of them. chg,
// Mercurial's own command-server client, takes the same arguments and prints the same output, and answers
// in a few hundredths once its server runs; so it runs in place of hg when it sits beside the hg that
// would be used (executablePath), told through CHGHG to start exactly that hg as its server. Either runs
// in the child environment. None when no hg is found.
std::optional<Invocation> invocation();

// What every hg child gets before the caller's arguments. Colour is off: a user's ui.color=always
// would otherwise put terminal escapes into every listing and diff the backend reads.
QStringList fixedArguments();

// The application's environment in plain mode, for every hg child.
QProcessEnvironment childEnvironment();

// Runs hg (or chg, see invocation) with the fixed arguments first in the child environment; a status
// outside accepted throws MercurialFailure::command.
CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory = std::nullopt,
                  const QSet<qint32>& accepted = {0});

} // namespace tandril::MercurialBackend
