/*
 * Compares the time of the last audio block with the current time on a UI timer and broadcasts
 * each change between running and bypassed. The audio side only writes two atomics; the decision
 * is made in update().
 */
#include "core/controller/PluginBypassHandler.h"

namespace vexa
{
MainController::PluginBypassHandler::PluginBypassHandler (MainController& owner)
    : SimpleTimer (owner.getGlobalUIUpdater()), controller (owner)
{
}

MainController::PluginBypassHandler::~PluginBypassHandler() { startOrStop (false); }

void MainController::PluginBypassHandler::blockArrived (std::uint32_t now) noexcept
{
    if (broadcaster.hasListeners())
    {
        lastBlockTime = now;
        blockSinceUpdate = true;
    }
}

void MainController::PluginBypassHandler::timerCallback() { update (juce::Time::getMillisecondCounter()); }

void MainController::PluginBypassHandler::update (std::uint32_t now)
{
    constexpr int numBlocksOfGrace = 10;
    const auto isWatching = broadcaster.hasListeners() && controller.getHostSampleRate() > 0.0;

    // No block was stamped while nobody listened, so the time starts now.
    if (! std::exchange (wasWatching, isWatching))
        lastBlockTime = now;

    if (! isWatching)
        return;

    // Ten blocks in milliseconds: 512 samples at 48000 Hz give 107.
    const auto limit = juce::roundToInt (numBlocksOfGrace * 1000.0 * controller.getHostBufferSize() / controller.getHostSampleRate());
    const auto hasResumed = blockSinceUpdate.exchange (false) && bypassed;
    // The signed difference survives a counter wrap, and a block stamped just after now was read
    // counts as slightly negative, not as a huge gap.
    const auto isBypassed = ! hasResumed && (std::int32_t) (now - lastBlockTime) > limit;

    if (std::exchange (bypassed, isBypassed) != isBypassed)
        broadcaster.sendMessage (juce::sendNotificationSync, isBypassed);
}
} // namespace vexa
