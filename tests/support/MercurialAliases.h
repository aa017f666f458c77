#pragma once

#include "support/ScratchRepository.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tandril::test {

// Real hg, with one command of one repository replaced through that repository's own [alias] section: the
// way to make the tool print what a working copy never would (malformed JSON) or fail on purpose. The
// backend runs hg in plain mode, which ignores aliases, so while a value lives HG names a wrapper that
// lets them through; the previous HG comes back with the value's end.
class MercurialAliases {
public:
    explicit MercurialAliases(const ScratchRepository& repository);
    ~MercurialAliases();
    MercurialAliases(const MercurialAliases&) = delete;
    MercurialAliases& operator=(const MercurialAliases&) = delete;

    // The command prints exactly these bytes, whatever its arguments.
    void output(const QString& command, const QByteArray& output) const;
    // The command runs this shell text instead; the command's arguments follow it as "$@".
    void shell(const QString& command, const QByteArray& shell) const;

private:
    const ScratchRepository& repository;
    std::optional<QByteArray> previousTool;
};

} // namespace tandril::test
