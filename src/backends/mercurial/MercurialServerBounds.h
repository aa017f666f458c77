#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

// The bounds that keep the command servers few whatever the user visits, as a plain function of how the
// servers stand: the selected folder keeps up to serversPerFolder servers, each until it has served nothing
// for the idle limit; any other folder one at most, and none while another of its servers is busy, until
// it has been idle for the short limit; and all other folders together othersAtMost, the least recently
// used ending first. Until a selection is first told, every folder is served as the selected one.
namespace tandril::MercurialBackend::ServerBounds {

using Clock = std::chrono::steady_clock;

struct Limits {
    std::chrono::milliseconds idle = std::chrono::minutes(5);
    std::chrono::milliseconds unselectedIdle = std::chrono::seconds(15);
    int othersAtMost = 2;
};

// What the bounds look at of one server. lastUsed: when its last command ended, or when its folder was
// left, whichever came later.
struct Standing {
    QString folder;
    Clock::time_point lastUsed;
    bool busy = false;
};

// None: nothing selected yet, every folder as the selected one; a none inside: nothing of Mercurial's.
using Selection = std::optional<std::optional<QString>>;

bool isSelected(const Selection& selection, const QString& folder);

struct Verdict {
    // Indices into the standings, of idle servers only: a busy one is looked at again once released.
    std::vector<size_t> toEnd;
    // When the next idle server kept reaches its limit.
    std::optional<Clock::time_point> nextLook;
};

Verdict judge(const std::vector<Standing>& servers, const Selection& selection, Clock::time_point now,
              const Limits& limits);

} // namespace tandril::MercurialBackend::ServerBounds
