#include "core/controller/GlobalAsyncModuleHandler.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
MainController::GlobalAsyncModuleHandler::GlobalAsyncModuleHandler (MainController& owner) : controller (owner) {}

MainController::GlobalAsyncModuleHandler::~GlobalAsyncModuleHandler() = default;

void MainController::GlobalAsyncModuleHandler::addAsync (std::unique_ptr<Processor> module, Insertion insertion)
{
    // The job owns the module meanwhile, so that one which never runs doesn't leak it.
    const auto insert = [held = std::make_shared<std::unique_ptr<Processor>> (std::move (module)), insertion] (Processor*)
    {
        const juce::WeakReference<Processor> added (held->get());
        insertion (std::move (*held));

        if (auto* parent = added != nullptr ? added->getParentProcessor() : nullptr)
            parent->sendRebuildMessage (true);

        return SafeFunctionCall::Status::OK;
    };

    auto& killState = controller.getKillStateHandler();

    if (killState.getCurrentThread() == TargetThread::ScriptingThread)
        insert (nullptr);
    else
        killState.deferToThread (controller.getMainSynthChain(), insert, TargetThread::SampleLoadingThread);
}

void MainController::GlobalAsyncModuleHandler::removeAsync (Processor* module, Removal removal)
{
    // Without a function the module has left its chain already: nothing changes in the tree, so the audio goes on.
    if (removal == nullptr)
    {
        removeAsync (std::unique_ptr<Processor> (module));
        return;
    }

    const auto remove = [this, removal] (Processor* target)
    {
        removeAsync (removal (target));
        return SafeFunctionCall::Status::OK;
    };

    controller.getKillStateHandler().deferToThread (module, remove, TargetThread::SampleLoadingThread);
}

void MainController::GlobalAsyncModuleHandler::removeAsync (std::unique_ptr<Processor> module)
{
    if (module == nullptr || controller.isShuttingDown())
        return;

    auto* target = module.get();
    target->setIsWaitingForDeletion();

    // These two could still lead the audio thread to it.
    for (auto* processor : ProcessorIterator<> (target, false))
    {
        controller.getMacroManager().removeMacroControlsFor (processor);
        controller.getMidiAutomationHandler().removeAllEntriesFor (processor);
    }

    {
        const std::scoped_lock guard (lock);
        pendingDeletion.push_back (std::move (module));
    }

    const auto finish = [this] (Dispatchable* object)
    {
        // A script that runs now may be using the module by way of a reference, so the deletion waits for it. It doesn't
        // block: a paused script holds the lock until this thread resumes it. A deferred job for the module that runs
        // still, and may want that lock, ends first.
        if (auto* module = findPendingDeletion (object))
            module->closeJobGates();

        const juce::ScopedTryLock scripts (controller.getLocks().getUnchecked (LockHelpers::Type::ScriptLock));

        if (! scripts.isLocked())
            return Dispatchable::Status::pending;

        deleteModule (static_cast<Processor*> (object));
        return Dispatchable::Status::OK;
    };

    controller.getLockFreeDispatcher().postToMessageThread (target, finish);
}

Processor* MainController::GlobalAsyncModuleHandler::findPendingDeletion (const Dispatchable* object)
{
    const std::scoped_lock guard (lock);
    const auto found = std::find_if (pendingDeletion.begin(), pendingDeletion.end(), [=] (const auto& p) { return p.get() == object; });
    return found != pendingDeletion.end() ? found->get() : nullptr;
}

void MainController::GlobalAsyncModuleHandler::deleteModule (const Processor* target)
{
    const LockHelpers::ScopedTypeLock scriptLock (&controller, LockHelpers::Type::ScriptLock);
    std::unique_ptr<Processor> module;

    {
        const std::scoped_lock guard (lock);
        const auto found = std::find_if (pendingDeletion.begin(), pendingDeletion.end(), [=] (const auto& p) { return p.get() == target; });

        if (found == pendingDeletion.end())
            return;

        module = std::move (*found);
        pendingDeletion.erase (found);
    }

    module->sendDeleteMessage();

    if (auto* parent = module->getParentProcessor())
        parent->sendRebuildMessage (true);
}

void MainController::GlobalAsyncModuleHandler::deletePendingModules()
{
    std::unique_lock guard (lock);
    const auto modules = std::exchange (pendingDeletion, {});
    guard.unlock();

    for (const auto& module : modules)
        module->sendDeleteMessage();
}
} // namespace vexa
