#pragma once

#include "core/controller/MainController.h"

namespace vexa
{
/** Notices that the host has bypassed the plug-in by no longer calling it. It works only while somebody listens. */
class MainController::PluginBypassHandler : private PooledUIUpdater::SimpleTimer
{
public:
    explicit PluginBypassHandler (MainController&);
    ~PluginBypassHandler() override;

    /** Sends on the message thread. */
    LambdaBroadcaster<bool>& getBroadcaster() noexcept { return broadcaster; }

    /** Audio thread. Times are those of the millisecond counter. */
    void blockArrived (std::uint32_t now) noexcept;

    /** Message thread. */
    void update (std::uint32_t now);

private:
    void timerCallback() override;

    MainController& controller;
    LambdaBroadcaster<bool> broadcaster;
    std::atomic<std::uint32_t> lastBlockTime { 0 };
    std::atomic<bool> blockSinceUpdate { false };
    bool bypassed = false, wasWatching = false;
};
} // namespace vexa
