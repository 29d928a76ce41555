/*
 * Changes the module tree on behalf of scripts: every public call ends in one job that runs on a
 * chosen thread while nothing renders or runs halfway through it. changeInSilence picks that
 * thread and credits the calling script with the waiting time. Insertion and removal go through
 * it, with the chain as the job's target, and a connected global modulator is built on top of
 * insertion. Since a job may run after the call has returned, it carries what it needs and looks
 * up positions and parents only when it runs.
 */
#include "scripting/objects/ModuleHandler.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/ScriptTaskQueue.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "core/processors/modulators/VoiceStartModulator.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "modules/modulators/GlobalModulator.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/objects/ScriptingObject.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::ApiHelpers
{
namespace
{
// The time credited to a script whose change was queued, since the real wait isn't known when the
// call returns.
constexpr int suspensionTimeLimitMs = 1000;

// Searches the given module's subtree; the first hit decides.
bool holdsScriptProcessor (const Processor& module) { return ProcessorIterator<JavascriptProcessor> (&module).getNext() != nullptr; }

bool changeNowOrLater (Processor& processor, std::function<void (Processor&)> change)
{
    // Either route takes a job that returns a status, so the change, which returns nothing, is
    // wrapped once for both.
    const auto job = [function = std::move (change)] (Processor* target)
    {
        function (*target);
        return SafeFunctionCall::Status::OK;
    };

    auto& controller = *processor.getMainController();
    auto& killState = controller.getKillStateHandler();
    const auto thread = killState.getCurrentThread();

    // The scripting and the loading thread run scripts under the script lock, so a change made there meets no other script.
    // Elsewhere the scripting thread makes it between its tasks, with the audio, and so the audio thread's scripts, suspended.
    if (const auto runsScriptsNow = thread == TargetThread::ScriptingThread || thread == TargetThread::SampleLoadingThread;
        (runsScriptsNow || ! killState.isAlive()) && ! holdsScriptProcessor (processor))
        return killState.deferToThread (&processor, job, runsScriptsNow ? thread : TargetThread::ScriptingThread);

    // Reached from another thread while the kill state is alive, and for a target with a script
    // processor in its subtree whatever the thread. The processor goes along, so that the job gets
    // its target from the queue and not from a captured reference.
    if (auto* scripts = controller.getScriptTaskQueue())
        scripts->enqueueCompilation (&processor, job);
    else
        killState.deferToThread (&processor, job, TargetThread::SampleLoadingThread);

    // Either queue counts as "later", so the caller is credited with the whole limit and not with
    // a measured time.
    return false;
}
} // namespace

bool ModuleHandler::changeInSilence (Processor& processor, std::function<void (Processor&)> change, ScriptHost* caller)
{
    const auto started = juce::Time::getMillisecondCounter();
    // The counter is unsigned, so the difference stays right when it wraps. A change made at once
    // that took from 5000 to 5350 credits the script with 350 ms; a queued one credits 1000.
    const auto isDone = changeNowOrLater (processor, std::move (change));

    // Waiting for the audio to stop does not count against the script's time.
    if (auto* engine = caller != nullptr ? caller->getScriptEngine() : nullptr)
        engine->extendTimeLimit (isDone ? (int) (juce::Time::getMillisecondCounter() - started) : suspensionTimeLimitMs);

    return isDone;
}

Processor* ModuleHandler::addModule (Chain& chain, const juce::String& type, const juce::String& id, int index, ScriptHost* caller,
                                     Setup setup)
{
    auto* handler = chain.getHandler();

    // The id alone decides, before the type is looked at: a script that asks again gets the same
    // module, and the index and setup asked for now don't touch it.
    for (int i = 0; i < handler->getNumProcessors(); ++i)
        if (auto* existing = handler->getProcessor (i); existing->getId() == id)
            return existing;

    const auto& factory = *chain.getFactoryType();
    const auto typeId = toIdentifier (type);
    // A std::function must be copyable and a unique_ptr is not, so the job shares a holder of it.
    // The holder also owns the module while it waits, and deletes it if the job is dropped without
    // having run. A type that the chain doesn't allow never reaches the factory's index lookup.
    const auto created = std::make_shared<std::unique_ptr<Processor>> (
        factory.allowType (typeId) ? factory.createProcessor (factory.getProcessorTypeIndex (typeId), id) : nullptr);

    if (*created == nullptr)
        ScriptingObject::raiseScriptError ("Module with type " + type + " could not be generated.");

    // Taken before the job runs, because the job moves the module out of the holder and leaves it
    // empty.
    auto* module = created->get();
    auto* chainProcessor = dynamic_cast<Processor*> (&chain);
    const auto isNew = setup == Setup::asNewInTree;

    // Set up before it joins the tree: the children of a group sound through the group's envelope.
    if (auto* synth = dynamic_cast<ModulatorSynth*> (module);
        isNew && synth != nullptr && chainProcessor->getType() != juce::StringRef ("SynthGroup"))
        synth->createDefaultEnvelope();

    // What a script puts into it while it waits for the tree keeps the id that the script gave.
    std::vector<juce::WeakReference<Processor>> madeWithIt;

    // Weak references, so that a module deleted meanwhile reads as null and a later one at the
    // same address isn't mistaken for it.
    if (isNew)
        for (auto* inside : ProcessorIterator<> (module))
            madeWithIt.emplace_back (inside);

    changeInSilence (
        *chainProcessor,
        [created, index, isNew, id, madeWithIt = std::move (madeWithIt)] (Processor& target)
        {
            // The ids are made unique against the tree as it is now, while nothing else can reach the module yet; its own
            // id stays, as do those that a script gave to what it put in while the module waited.
            if (auto* module = created->get(); module != nullptr && isNew)
            {
                // Making the ids unique may rename anything inside, so the script's own ids are
                // noted first and put back afterwards. If the factory made "Env" and the script
                // then added "Wobble", only "Env" may end up with another id.
                std::vector<std::pair<Processor*, juce::String>> addedLater;

                for (auto* inside : ProcessorIterator<> (module))
                    if (std::none_of (madeWithIt.begin(), madeWithIt.end(), [inside] (const auto& made) { return made.get() == inside; }))
                        addedLater.emplace_back (inside, inside->getId());

                ProcessorHelpers::makeChildIdsUnique (module);

                for (const auto& [inside, ownId] : addedLater)
                    inside->setId (ownId);

                module->setId (id);
            }

            auto* targetHandler = dynamic_cast<Chain&> (target).getHandler();
            // The index is resolved when the job runs: 2 inserts before the module that is third
            // by then, and -1 gives null, which appends.
            targetHandler->add (std::move (*created), index >= 0 ? targetHandler->getProcessor (index) : nullptr);

            if (auto* parent = target.getParentProcessor())
                parent->sendRebuildMessage();

            target.sendRebuildMessage();
        },
        caller);

    // The module may still be waiting for its insertion here, but it can already be used through
    // this pointer.
    return module;
}
Processor* ModuleHandler::addConnectedGlobalModulator (Chain& chain, Processor* globalModulator, const juce::String& id, bool isStatic,
                                                       ScriptHost* caller)
{
    if (globalModulator == nullptr)
        ScriptingObject::raiseScriptError ("Global Modulator does not exist");

    auto* container = dynamic_cast<GlobalModulatorContainer*> (ProcessorHelpers::findParentProcessorInTree (globalModulator, true));

    if (container == nullptr)
        ScriptingObject::raiseScriptError (
            "The modulator you passed in is not a global modulator. You must specify a modulator in a Global Modulator Container");

    const char* type = nullptr;

    // The static choice matters only to time-variant modulators; a voice-start source ignores it.
    if (dynamic_cast<VoiceStartModulator*> (globalModulator) != nullptr)
        type = "GlobalVoiceStartModulator";
    else if (dynamic_cast<TimeVariantModulator*> (globalModulator) != nullptr)
        type = isStatic ? "GlobalStaticTimeVariantModulator" : "GlobalTimeVariantModulator";
    else
        ScriptingObject::raiseScriptError ("Not a global modulator");

    auto* module = addModule (chain, type, id, -1, caller);
    auto* receiver = dynamic_cast<GlobalModulator*> (module);

    // Also catches an id that belongs to another kind of module in the chain, which addModule
    // returns as it is.
    if (receiver == nullptr)
        ScriptingObject::raiseScriptError ("Global modulator can't be created");

    // Connects right away, even if the insertion is still queued, and asks the receiver afterwards
    // whether the connection holds.
    if (! receiver->connectToGlobalModulator (GlobalModulator::getItemEntryFor (container, globalModulator)) || ! receiver->isConnected())
        ScriptingObject::raiseScriptError ("Can't connect to global modulator");

    return module;
}

void ModuleHandler::removeModule (Processor& module)
{
    // The same text for every kind of module.
    if (module.getMainController()->getKillStateHandler().getCurrentThread() == TargetThread::AudioThread)
        ScriptingObject::raiseScriptError ("Effects can't be removed from the audio thread!");

    if (module.isWaitingForDeletion() || dynamic_cast<Chain*> (module.getParentProcessor()) == nullptr)
        return;

    // The parent is the target because its list changes. A script processor anywhere below it, not
    // only in the removed module, therefore sends the job to the task queue.
    changeInSilence (*module.getParentProcessor(),
                     [gone = juce::WeakReference<Processor> (&module)] (Processor& parent)
                     {
                         // By the time the job runs the module may have been deleted or moved to
                         // another parent, and then there is nothing to remove here.
                         if (gone != nullptr && gone->getParentProcessor() == &parent)
                         {
                             dynamic_cast<Chain&> (parent).getHandler()->remove (gone.get());
                             parent.sendRebuildMessage();
                         }
                     });
}
} // namespace vexa::ApiHelpers
