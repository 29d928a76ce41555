/*
 * Polls a query on a timer and, when its answer changes, passes the new state to the modules of
 * the main synth chain that manage suspendable timers.
 */
#include "frontend/SuspendUpdater.h"

#include "core/controller/MainController.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
SuspendUpdater::SuspendUpdater (MainController& owner, std::function<bool()> isProcessingSuspended)
    : controller (owner), query (std::move (isProcessingSuspended))
{
    startTimer (intervalMs);
}

SuspendUpdater::~SuspendUpdater() { stopTimer(); }

void SuspendUpdater::timerCallback()
{
    // The first comparison is with false, so nothing is sent until the query first returns true.
    if (const auto now = query(); now != suspended)
    {
        suspended = now;

        for (auto* processor : ProcessorIterator<Processor> (controller.getMainSynthChain()))
            if (auto* manager = dynamic_cast<SuspendableTimer::Manager*> (processor))
                manager->onSuspendStateChange (now);
    }
}
} // namespace vexa
