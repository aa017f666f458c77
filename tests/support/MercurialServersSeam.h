#pragma once

#include "backends/mercurial/MercurialServerPool.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tandril {

// What tests reach in the Mercurial command servers that the application never asks: their processes, the
// bounds' limits, the selection forgotten, and the switch that has every command run through plain hg.
// After stopAll there is no pool: each does nothing, and finds no server.
struct MercurialServersSeam {
    // Off, every command runs through plain hg; the servers already running stay until their bounds end
    // them.
    static void setEnabled(bool enabled) {
        if (const auto pool = MercurialBackend::CommandServers::pool())
            pool->setEnabled(enabled);
    }
    static void setIdleLimit(std::chrono::milliseconds limit) {
        changeLimits([&](MercurialBackend::ServerBounds::Limits& limits) { limits.idle = limit; });
    }
    static void setUnselectedIdleLimit(std::chrono::milliseconds limit) {
        changeLimits([&](MercurialBackend::ServerBounds::Limits& limits) { limits.unselectedIdle = limit; });
    }
    // As before the first selection, which is what a program that never says gets (a benchmark).
    static void forgetSelection() {
        if (const auto pool = MercurialBackend::CommandServers::pool())
            pool->forgetSelection();
    }
    // What every test starts from: the application's limits, nothing selected, servers on or off.
    static void reset(bool enabled) {
        changeLimits([](MercurialBackend::ServerBounds::Limits& limits) { limits = {}; });
        forgetSelection();
        setEnabled(enabled);
    }

    // The processes of every running server of the folder, busy or not.
    static std::vector<pid_t> serverProcesses(const QString& directory) {
        const auto pool = MercurialBackend::CommandServers::pool();
        return pool ? pool->serverProcesses(directory, false) : std::vector<pid_t>{};
    }
    // The process of an idle running server of the folder, if any.
    static std::optional<pid_t> idleServerProcess(const QString& directory) {
        const auto pool = MercurialBackend::CommandServers::pool();
        const std::vector<pid_t> idle = pool ? pool->serverProcesses(directory, true) : std::vector<pid_t>{};
        return idle.empty() ? std::nullopt : std::optional(idle.front());
    }

private:
    template <typename Change>
    static void changeLimits(Change change) {
        if (const auto pool = MercurialBackend::CommandServers::pool()) {
            MercurialBackend::ServerBounds::Limits limits = pool->currentLimits();
            change(limits);
            pool->setLimits(limits);
        }
    }
};

} // namespace tandril
