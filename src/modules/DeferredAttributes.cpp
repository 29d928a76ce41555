/*
 * Hands attribute values from the audio thread to the message thread through one atomic slot per
 * attribute, where NaN marks an empty slot. defer() fills a slot and posts a job unless one is
 * already waiting. That job empties the slots and sets the values through the owner.
 */
#include "modules/DeferredAttributes.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/processors/Processor.h"

#include <cmath>
#include <limits>

namespace vexa
{
namespace
{
constexpr auto nothing = std::numeric_limits<float>::quiet_NaN();
}

DeferredAttributes::DeferredAttributes (Processor& module, int numAttributes) : owner (module), values ((size_t) std::max (numAttributes, 0))
{
    for (auto& value : values)
        value = nothing;
}

bool DeferredAttributes::defer (int index, float value) noexcept
{
    // An unknown index is not kept: false tells the setter to handle the value itself.
    if (! juce::isPositiveAndBelow (index, (int) values.size()))
        return false;

    auto& slot = values[(size_t) index];
    auto* controller = owner.getMainController();

    // On other threads the caller sets its value directly, so an older one still waiting is
    // removed and can't overwrite it later.
    if (controller->getKillStateHandler().getCurrentThread() != TargetThread::AudioThread)
    {
        slot = nothing;
        return false;
    }

    slot = value;

    // A job without captures but a pointer fits into the function itself, and the queue's slots are allocated up front.
    if (! posted.exchange (true))
        controller->getLockFreeDispatcher().postToMessageThread (&owner,
                                                                 [this] (Dispatchable*)
                                                                 {
                                                                     setPendingValues();
                                                                     return Dispatchable::Status::OK;
                                                                 });

    return true;
}

void DeferredAttributes::setPendingValues()
{
    // Cleared before the slots are read, so a value stored during the loop posts another job.
    // Clearing it afterwards could leave that value waiting with no job to fetch it.
    posted = false;

    for (size_t index = 0; index < values.size(); ++index)
        if (const auto value = values[index].exchange (nothing); ! std::isnan (value))
            owner.setAttribute ((int) index, value, juce::sendNotificationAsync);
}
} // namespace vexa
