#pragma once

#include "support/ScratchRepository.h"

#include <QByteArray>
#include <QString>

namespace tandril::test {

// Real hg, with one command of one repository replaced through that repository's own [alias] section: the
// way to make the tool print what a working copy never would (malformed JSON) or fail on purpose.
// HGPLAIN would ignore aliases, so the process lets them through from the first call on.

// The command prints exactly these bytes, whatever its arguments.
void aliasOutput(const ScratchRepository& repository, const QString& command, const QByteArray& output);
// The command runs this shell text instead; the command's arguments follow it as "$@".
void aliasShell(const ScratchRepository& repository, const QString& command, const QByteArray& shell);

} // namespace tandril::test
