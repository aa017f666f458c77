/*
 * Decides from a snapshot of the servers which idle ones must end and when to look again, without
 * touching a process or a lock itself. The judge first settles each folder alone, then trims what
 * the unselected folders keep between them. Its answer is indices into the caller's vector, so
 * they hold only while that vector stays as it was.
 */
#include "backends/mercurial/MercurialServerBounds.h"

#include <algorithm>
#include <map>

namespace tandril::MercurialBackend::ServerBounds {

// A selection that holds none inside equals no folder, so every folder then counts as unselected.
bool isSelected(const Selection& selection, const QString& folder) {
    return !selection || *selection == folder;
}

Verdict judge(const std::vector<Standing>& servers, const Selection& selection, Clock::time_point now,
              const Limits& limits) {
    Verdict verdict;
    // When each idle server kept reaches its limit.
    std::map<size_t, Clock::time_point> reachesAt;
    // A limit that falls exactly on now counts as reached, so nextLook is always later than now.
    const auto reaches = [&](size_t index, Clock::time_point at) {
        if (at <= now)
            return true;
        reachesAt[index] = at;
        return false;
    };
    std::map<QString, std::vector<size_t>> folders;
    for (size_t index = 0; index < servers.size(); ++index)
        folders[servers[index].folder].push_back(index);
    // The idle servers that other folders keep, one each at most, held against othersAtMost.
    std::vector<size_t> keptElsewhere;
    size_t busyElsewhere = 0;
    for (const auto& [folder, members] : folders) {
        const bool selected = isSelected(selection, folder);
        const std::chrono::milliseconds limit = selected ? limits.idle : limits.unselectedIdle;
        std::vector<size_t> idle;
        size_t busy = 0;
        for (const size_t index : members) {
            if (servers[index].busy)
                ++busy;
            else
                idle.push_back(index);
        }
        // Latest used first, so that rank 0 is the one an unselected folder keeps.
        std::ranges::sort(idle, std::ranges::greater{},
                          [&](size_t index) { return servers[index].lastUsed; });
        const size_t keep = selected ? idle.size() : std::min<size_t>(idle.size(), busy > 0 ? 0 : 1);
        for (size_t rank = 0; rank < idle.size(); ++rank) {
            const size_t index = idle[rank];
            // Rank is tested first: a surplus server must not leave a time in reachesAt.
            if (rank >= keep || reaches(index, servers[index].lastUsed + limit))
                verdict.toEnd.push_back(index);
            else if (!selected)
                keptElsewhere.push_back(index);
        }
        if (!selected)
            busyElsewhere += busy;
    }
    std::ranges::sort(keptElsewhere, std::ranges::less{},
                      [&](size_t index) { return servers[index].lastUsed; });
    // Busy servers take up places but cannot be ended: with othersAtMost 2, one busy and two idle
    // make 3, and the older idle one goes.
    size_t elsewhere = keptElsewhere.size() + busyElsewhere;
    for (const size_t index : keptElsewhere) {
        if (elsewhere <= size_t(limits.othersAtMost))
            break;
        verdict.toEnd.push_back(index);
        // Otherwise nextLook could name the limit of a server already ending.
        reachesAt.erase(index);
        --elsewhere;
    }
    std::ranges::sort(verdict.toEnd);
    for (const auto& [index, at] : reachesAt)
        verdict.nextLook = verdict.nextLook ? std::min(*verdict.nextLook, at) : at;
    return verdict;
}

} // namespace tandril::MercurialBackend::ServerBounds
