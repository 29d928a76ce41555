/*
 * Empties and refills a chain of modules, and decides where a module that was taken out is
 * deleted. release() always comes first and hands over ownership; the module is then deleted at
 * once or passed to the controller's asynchronous handler. restoreChain() clears the chain by the
 * second way before it adds new modules.
 */
#include "core/processors/Chain.h"

#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/processors/ScopedTreeLock.h"

namespace vexa
{
void Chain::Handler::remove (Processor* processor)
{
    auto removed = release (processor);

    if (removed == nullptr)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // A script that runs now may be using the module by way of a reference. A deferred job for it may want the
        // script lock too, so it is let finish before the lock is taken.
        removed->closeJobGates();
        auto& controller = *removed->getMainController();
        const juce::ScopedTryLock scripts (controller.getLocks().getUnchecked (LockHelpers::Type::ScriptLock));

        if (scripts.isLocked())
        {
            removed->sendDeleteMessage();
            // Deletes while the script lock is still held. Left to the end of the function, the
            // deletion would come after the unlocking, as the lock is the inner object.
            removed.reset();
            return;
        }
    }

    removed->getMainController()->getGlobalAsyncModuleHandler().removeAsync (std::move (removed));
}

void Chain::Handler::clear()
{
    notifyListeners (EventType::Cleared, nullptr);
    deleteAll();
    notifyPostEventListeners (EventType::Cleared, nullptr);
}

void Chain::Handler::deleteAllSilently()
{
    listeners.clear();
    postEventListeners.clear();
    deleteAll();
}

void Chain::Handler::deleteAll()
{
    // Mutes both kinds of listener during the loop, so that clear() reports one Cleared event
    // before and one after, not one event for each module.
    isDeletingAll = true;

    for (int i = getNumProcessors(); --i >= 0;)
        if (const auto removed = release (getProcessor (i)))
            removed->sendDeleteMessage();

    isDeletingAll = false;
}

void Chain::Handler::clearAsync (Processor* parentToDisable)
{
    if (parentToDisable != nullptr)
    {
        const ScopedTreeLock lock (*parentToDisable);
        parentToDisable->setIsOnAir (false);
    }

    // The count is taken once, so the loop ends even if a release gives null.
    for (int remaining = getNumProcessors(); remaining > 0; --remaining)
    {
        if (auto removed = release (getProcessor (0)))
        {
            auto& moduleHandler = removed->getMainController()->getGlobalAsyncModuleHandler();
            moduleHandler.removeAsync (std::move (removed));
        }
    }
}

void Chain::Handler::notifyListeners (EventType event, Processor* processor)
{
    if (! isDeletingAll)
        listeners.call ([=] (Listener& listener) { listener.processorChanged (event, processor); });
}

void Chain::Handler::notifyPostEventListeners (EventType event, Processor* processor)
{
    if (! isDeletingAll)
        postEventListeners.call ([=] (Listener& listener) { listener.processorChanged (event, processor); });
}

bool Chain::restoreChain (const juce::ValueTree& childProcessors)
{
    const auto& self = dynamic_cast<Processor&> (*this);
    getHandler()->clearAsync();

    // With two internal chains, entries 0 and 1 are skipped. Entry 2 is created while the count is
    // 2, which raises it to 3, and so on for the rest.
    for (int i = 0; i < childProcessors.getNumChildren(); ++i)
    {
        const auto state = childProcessors.getChild (i);

        // The first entries are those of the internal chains, which are still there.
        if (! state.hasType ("Processor") || i < self.getNumChildProcessors())
            continue;

        const auto type = state["Type"].toString();
        auto processor = type.isEmpty() ? nullptr : factoryType->createProcessor (factoryType->getProcessorTypeIndex (type), state["ID"]);

        if (processor == nullptr)
            return false;

        getHandler()->add (std::move (processor));
    }

    // The counts differ if an entry was skipped for its type or add() turned a module down.
    return childProcessors.getNumChildren() == self.getNumChildProcessors();
}
} // namespace vexa
