/*
 * Turns a module's callback texts into a running script engine and keeps the module's interface
 * values alive across each change of engine. A compilation is a job under the script lock: it
 * saves the values, swaps in a new engine, runs the texts in order and, if they succeed, puts the
 * values back. Its result then goes to the message thread, which updates the watched files and the
 * editors. Saving and restoring the module use the same pending values, so a preset's values wait
 * there until a script has compiled. The script lock guards the stored state, while smaller locks
 * cover the engine pointer, the last error and the breakpoints.
 */
#include "scripting/processors/JavascriptProcessor.h"

#include "base/platform/DeviceSimulator.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/services/presets/UserPresetHandler.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "scripting/language/runtime/RootObject.h"
#include "scripting/processors/JavascriptThreadPool.h"

namespace vexa
{
namespace
{
// Marks a stored "Script" property as a reference and not as code: "{EXTERNAL_SCRIPT}Main.js"
// makes restoreScript() connect to "Main.js".
constexpr auto externalScriptPrefix = "{EXTERNAL_SCRIPT}";
// For one callback at run time. A compilation has its own limit, set in rebuildEngine().
constexpr double callbackTimeLimitSeconds = 5.0;
constexpr int fileCheckIntervalMs = 1000;

/** What all scripts of a controller know as "Globals". */
struct SharedGlobals
{
    const juce::DynamicObject::Ptr object { new PlainObject() };
};

// A ValueTree is a handle to shared data, so the property is set on the caller's tree, which also
// becomes a child of the new one. Pass a copy of anything that belongs to a preset.
juce::ValueTree makeInterfaceData (juce::ValueTree desktopLayout)
{
    desktopLayout.setProperty ("DeviceType", DeviceSimulator::getDeviceTypeName (0), nullptr);
    return { "UIData", {}, { desktopLayout } };
}

struct ScriptLock : LockHelpers::ScopedTypeLock
{
    explicit ScriptLock (const MainController& controller) : ScopedTypeLock (&controller, LockHelpers::Type::ScriptLock) {}
};
} // namespace

JavascriptProcessor::JavascriptProcessor (ProcessorWithScriptingContent& owner)
    : ProcessorWithDynamicExternalData (owner.asProcessor().getMainController()),
      module (owner),
      controller (*dataController),
      threadPool (controller.getService<JavascriptThreadPool>()),
      callStackEnabled (controller.isCallStackEnabled()),
      allInterfaceData (makeInterfaceData (juce::ValueTree ("ContentProperties")))
{
    // JUCE creates the shared pointer behind weak references on first use and without a lock.
    // Making it here keeps two threads from racing to be the first.
    masterReference.getSharedPointer (this);
}

// The engine must already be gone, because clearing it calls back into the module's content.
// cleanupBeforeDeletion() sees to that while the module is still whole.
JavascriptProcessor::~JavascriptProcessor() { jassert (scriptEngine == nullptr); }

void JavascriptProcessor::cleanupBeforeDeletion()
{
    fileWatch.stopTimer();
    // Comes before the script lock is requested: a script that is running may hold that lock, and
    // the wait would last until it ended by itself.
    abortScript();

    const ScriptLock lock (controller);
    // Cleared under the lock that a compile job holds when it tests its weak reference. The job
    // has therefore either finished or will find null.
    masterReference.clear();

    if (auto* editing = controller.getServices().find<ScriptComponentEditBroadcaster>())
        editing->clearSelection();

    module.getScriptingContent()->releaseComponentCallbacks();
    replaceEngine (nullptr);
}

void JavascriptProcessor::engineWillBeCleared (VexaJavascriptEngine& engine)
{
    auto* content = module.getScriptingContent();

    // Compares the object itself, so an engine whose "Content" belongs to another module leaves
    // these components alone.
    if (content == nullptr || engine.getRoot().getProperty ("Content").getObject() != content)
        return;

    for (const auto& component : content->getComponents())
        component->resetValueState();
}

// The order of the calls fixes the index by which a callback is run later. The deque keeps
// pointers from getSnippet() valid when more callbacks are added.
void JavascriptProcessor::addSnippet (const juce::Identifier& callbackName, const juce::String& parameterNames)
{
    snippets.emplace_back (callbackName, parameterNames);
}

SnippetDocument* JavascriptProcessor::getSnippet (int index) noexcept
{
    return juce::isPositiveAndBelow (index, getNumSnippets()) ? &snippets[(size_t) index] : nullptr;
}

//==============================================================================
void JavascriptProcessor::compileScript (CompletionFunction whenDone)
{
    // The controller is captured by itself, so that the job can take the lock before it knows
    // whether the processor still exists.
    const auto job = [self = juce::WeakReference (this), &owner = controller, whenDone] (Processor* processor)
    {
        const ScriptLock lock (owner);

        // On this path nothing is posted, so the completion function isn't called.
        if (self == nullptr)
            return SafeFunctionCall::Status::processorDeleted;

        const auto result = self->compileInternal();

        // The file list is made now, under the lock, because another compilation may have replaced
        // the engine by the time the message thread runs this. The processor may be deleted in
        // between as well, hence the second test of the weak reference; the completion function
        // gets its result either way.
        owner.getLockFreeDispatcher().postToMessageThread (processor,
                                                           [self, result, files = self->listIncludedFiles(), whenDone] (Dispatchable*)
                                                           {
                                                               if (self != nullptr)
                                                                   self->finishCompilation (result, files);

                                                               if (whenDone != nullptr)
                                                                   whenDone (result);

                                                               return Dispatchable::Status::OK;
                                                           });

        return SafeFunctionCall::Status::OK;
    };

    clearCallableObjects();

    auto& killState = controller.getKillStateHandler();
    threadPool.deactivateSleepUntilCompilation();

    // A preset load goes on to what needs the compiled script, so the loading thread compiles for itself.
    const auto isLoading = killState.getCurrentThread() == TargetThread::SampleLoadingThread;
    killState.deferToThread (&module.asProcessor(), job, isLoading ? TargetThread::SampleLoadingThread : TargetThread::ScriptingThread);
}

// Expects the caller to hold the script lock. The flags and the content's initialization are
// closed after a failed script as well as after a good one.
JavascriptProcessor::SnippetResult JavascriptProcessor::compileInternal()
{
    const dispatch::ScopedGlobalSuspender suspender (controller.getRootDispatcher());
    auto& content = *module.getScriptingContent();

    // Has to precede rebuildEngine(), since the old engine resets the components' values as it
    // goes.
    keepInterfaceValues();
    content.beginInitialization();
    content.releaseComponentCallbacks();
    rebuildEngine();

    // Set when a layout arrives while modules are being built. The exchange clears it, so the
    // components are rebuilt from that layout once and not at each compilation.
    if (std::exchange (layoutPending, false))
        content.rebuildComponents();

    scriptEngine->isCompiling = creationWindowOpen = module.executingCallback = true;
    const auto outcome = runSnippets();
    setLastResult (outcome.result);

    {
        const ScopedDebugRebuild rebuild (*this);
        scriptEngine->refreshDebugInformation();
    }

    // After a failure the kept values stay where they are, for the next compilation that succeeds.
    if (outcome.result.wasOk())
        restoreInterfaceValues();

    content.endInitialization();
    scriptEngine->isCompiling = creationWindowOpen = module.executingCallback = false;
    lastCompileWasOK = outcome.result.wasOk();
    // After a failure too: what onInit made before it stays the module's attributes, whose changes need their slots.
    module.asProcessor().updateParameterSlots();

    if (lastCompileWasOK)
        postCompileHook();

    return outcome;
}

// Takes null to remove the engine. The old one may be null too, at the first compilation.
void JavascriptProcessor::replaceEngine (std::unique_ptr<VexaJavascriptEngine> replacement)
{
    const ScopedDebugRebuild rebuild (*this);

    if (scriptEngine != nullptr)
        scriptEngine->clearDebugInformation();

    {
        // Held for the swap alone, so that abortScript() and setCallStackEnabled() see either the
        // old engine or the new one, and never wait for an engine's destruction.
        const std::scoped_lock guard (engineLock);
        scriptEngine.swap (replacement);
    }

    // Done by hand because a parameter outlives the function's locals: left to itself, the old
    // engine would be destroyed after the debug rebuild scope had ended.
    replacement.reset();
}

void JavascriptProcessor::rebuildEngine()
{
    replaceEngine (std::make_unique<VexaJavascriptEngine> (this));

    auto& engine = *scriptEngine;
    const auto& processor = module.asProcessor();
    engine.addBreakpointListener (this);
    // The length of the largest audio block: 512 samples at 44100 Hz give about 11.6 ms. It is 0
    // as long as the sample rate isn't known, which also avoids a division by zero.
    const auto blockMs = processor.getSampleRate() > 0.0 ? 1000.0 * processor.getLargestBlockSize() / processor.getSampleRate() : 0.0;

    engine.enableCallStack (callStackEnabled);
    // A shorter setting is raised to two seconds: 0.5 becomes 2, while 10 stays 10.
    engine.maximumExecutionSeconds = std::max (2.0, controller.getCompileTimeout());
    registerApiClasses (engine);
    engine.setGlobalsObject (controller.getService<SharedGlobals>().object);

    // Inactive callbacks are created as well, which keeps the engine's indexes equal to those of
    // the snippets.
    for (const auto& snippet : snippets)
        engine.createCallback (snippet.getCallbackName(), snippet.getNumArgs(), blockMs);
}

// Stops at the first text that fails. With four callbacks, an error in the third returns index 2,
// and a success returns 4.
JavascriptProcessor::SnippetResult JavascriptProcessor::runSnippets()
{
    int index = 0;

    for (const auto& snippet : snippets)
    {
        // An inactive snippet is skipped but still counted. The second argument is true for
        // callback 0 only, the script's top level.
        if (snippet.isActive())
            if (const auto result = scriptEngine->runCode (snippet.getSnippetAsFunction(), index == 0, snippet.getCallbackName());
                result.failed())
                return { result, index };

        ++index;
    }

    return { juce::Result::ok(), index };
}

bool JavascriptProcessor::usesCustomDataModel() const
{
    return module.asProcessor().isFrontInterface() && controller.getUserPresetHandler().isUsingCustomDataModel();
}

void JavascriptProcessor::keepInterfaceValues()
{
    // After a failed compilation the components may be incomplete, and values restored from a
    // preset may not have reached them yet. Exporting in either case would overwrite the good
    // values with poorer ones.
    if (! lastCompileWasOK || restoredValuesPending)
        return;

    if (! usesCustomDataModel())
    {
        module.restoredContentValues = module.getScriptingContent()->exportAsValueTree();
    }
    else if (auto& presets = controller.getUserPresetHandler(); presets.isUsingPersistentCustomState())
    {
        // Has the same type as an exported interface, which saveScript() checks for before it
        // stores the tree.
        module.restoredContentValues = juce::ValueTree ("Content");
        presets.saveStateManagers (module.restoredContentValues, PresetStateIds::customJson);
    }
}

void JavascriptProcessor::restoreInterfaceValues()
{
    auto& content = *module.getScriptingContent();
    // Cleared before the attempt, so the values count as delivered even if restoring them throws.
    // From then on the components are the source for keeping and saving.
    restoredValuesPending = false;

    try
    {
        // The return leaves the function here: what follows is for the custom data model.
        if (! usesCustomDataModel())
            return content.restoreControlValuesFromPreset (module.restoredContentValues);

        // The script has only now made the automation slots that these name.
        for (const auto& component : content.getComponents())
            component->setScriptObjectPropertyWithChangeMessage (component->getIdFor (ScriptComponent::automationID),
                                                                 component->getScriptObjectProperty (ScriptComponent::automationID),
                                                                 juce::sendNotificationAsync);

        if (auto& presets = controller.getUserPresetHandler(); presets.isUsingPersistentCustomState())
            presets.restoreStateManagers (module.restoredContentValues, PresetStateIds::customJson);
    }
    catch (const juce::String& error)
    {
        // The error is reported and goes no further, so the compilation still counts as
        // successful.
        controller.getConsoleHandler().writeToConsole ("Error at content restoring: " + error, MainController::CodeHandler::Level::Error,
                                                       &module.asProcessor());
    }
}

std::vector<JavascriptProcessor::IncludedFile> JavascriptProcessor::listIncludedFiles() const
{
    std::vector<IncludedFile> files;

    for (int i = 0; i < scriptEngine->countIncludedFiles(); ++i)
    {
        const auto path = scriptEngine->includedFilePath (i);
        // Copies everything the message thread will need, so that it doesn't have to touch the
        // engine. A file without a path is listed by its name.
        files.push_back ({ path.isNotEmpty() ? path : scriptEngine->includedFileName (i), scriptEngine->includedFileError (i),
                           scriptEngine->includedFileText (i) });
    }

    return files;
}

void JavascriptProcessor::finishCompilation (const SnippetResult& outcome, const std::vector<IncludedFile>& files)
{
    if (auto* editing = controller.getServices().find<ScriptComponentEditBroadcaster>())
        editing->clearSelection();

    const auto& message = outcome.result.getErrorMessage();
    const auto blamedName = message.startsWith ("Line") ? juce::String() : message.upToFirstOccurrenceOf ("-", false, false).trimEnd();
    watchers.clear();

    for (const auto& file : files)
    {
        // Reduces a path of either style to its last part, to match the blamed name:
        // "C:\Scripts\Tools.js" becomes "Tools.js", and a bare name stays as it is.
        const auto name = file.name.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
        const auto error = name == blamedName ? message : file.error;
        // The error goes beside the file's text and not over it, which would lose the included file's code.
        watchers.add (controller.getExternalScriptFile (file.name))->compileResult =
            error.isEmpty() ? juce::Result::ok() : juce::Result::fail (error);
        // Follows the add, as it searches the watchers for the name.
        setWatcherText (file.name, file.text);
    }

    fileWatch.watch (watchers);
    controller.sendScriptCompileMessage (&module.asProcessor());
    // Here on the message thread, where the views live, and not on the thread that rebuilt the engine.
    notifyProviderCleared();
    notifyProviderRebuilt();
}

void JavascriptProcessor::FileWatch::watch (const juce::ReferenceCountedArray<ExternalScriptFile>& watched)
{
    files.clear();

    // A script that has no file on disk can't change there, so it isn't timed.
    for (const auto* file : watched)
        if (const auto onDisk = file->getFile(); onDisk != juce::File())
            files.emplace_back (onDisk, onDisk.getLastModificationTime());

    // The timer runs only while there is something to check, and one that is already running keeps
    // its rhythm.
    if (files.empty())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (fileCheckIntervalMs);
}

void JavascriptProcessor::FileWatch::timerCallback()
{
    for (const auto& [file, seen] : files)
    {
        // Any difference counts, so a file replaced by an older copy also triggers a compilation.
        if (file.getLastModificationTime() != seen)
        {
            // The compilation watches the files again once it is done.
            files.clear();
            stopTimer();
            owner.module.asProcessor().recompile();
            // Needed at once: clearing the vector has invalidated the loop and the references
            // "file" and "seen". It also means that several changed files cause one compilation.
            return;
        }
    }
}

void JavascriptProcessor::setWatcherText (const juce::String& path, const juce::String& text)
{
    for (auto* file : watchers)
        if (file->getName() == path && file->getFileDocument().getAllContent() != text)
            file->getFileDocument().replaceAllContent (text);
}

//==============================================================================
ApiProviderBase* JavascriptProcessor::getProvider() { return scriptEngine.get(); }

float JavascriptProcessor::getEditorFontSize() const
{
    return (float) std::max (14, (int) controller.getSettingManager().getSettingsObject().getSetting ("CodeFontSize"));
}

void JavascriptProcessor::abortScript()
{
    // The engine lock and not the script lock, which the script to be aborted may be holding.
    const std::scoped_lock guard (engineLock);

    if (scriptEngine != nullptr)
        scriptEngine->abort();
}

void JavascriptProcessor::setCallStackEnabled (bool shouldBeEnabled)
{
    const std::scoped_lock guard (engineLock);
    // Stored even when there is no engine, because rebuildEngine() applies it to each new one.
    callStackEnabled = shouldBeEnabled;

    if (scriptEngine != nullptr)
        scriptEngine->enableCallStack (shouldBeEnabled);
}

juce::Result JavascriptProcessor::runCallback (int index)
{
    auto result = juce::Result::ok();

    // With nothing to run, the last result isn't touched, so an earlier error remains visible.
    if (scriptEngine == nullptr || ! scriptEngine->isCallbackDefined (index))
        return result;

    // Set before each run, since a new engine starts with the limit for compiling.
    scriptEngine->maximumExecutionSeconds = callbackTimeLimitSeconds;
    scriptEngine->runCallback (index, &result);
    setLastResult (result);
    return result;
}

juce::String JavascriptProcessor::getLastErrorMessage() const
{
    const std::scoped_lock guard (errorLock);
    // A success lowers the flag but leaves the old text in place, so the flag decides whether the
    // text still counts.
    return lastResultFailed ? lastErrorMessage : juce::String();
}

void JavascriptProcessor::setLastResult (const juce::Result& result, bool writeFailureToConsole)
{
    if (result.failed())
    {
        // Written before the lock is taken, which keeps the spin lock down to one string
        // assignment.
        if (writeFailureToConsole)
            controller.getConsoleHandler().writeToConsole (result.getErrorMessage(), MainController::CodeHandler::Level::Error,
                                                           &module.asProcessor());

        const std::scoped_lock guard (errorLock);
        lastErrorMessage = result.getErrorMessage();
    }

    // Raised after the text is stored, so a reader who sees a new failure finds its message too.
    lastResultFailed = result.failed();
}

//==============================================================================
void JavascriptProcessor::enqueueCallback (Task task, Priority priority)
{
    using Type = JavascriptThreadPool::Task::Type;

    threadPool.enqueueTask (priority == Priority::High ? Type::HighPriorityCallback : Type::LowPriorityCallback, this,
                            [this, callback = std::move (task)]
                            {
                                const auto result = callback();

                                // The pool reports the failures of what the loading thread runs at once.
                                if (result.failed())
                                    setLastResult (result, controller.getKillStateHandler().getCurrentThread()
                                                               != TargetThread::SampleLoadingThread);

                                return result;
                            });
}

std::optional<juce::String> JavascriptProcessor::findExternalScript (const juce::String& referenceName)
{
    const auto text = controller.getEmbeddedScriptContent (referenceName);
    // An embedded script with no text is treated as not found.
    return text.isNotEmpty() ? std::optional (text) : std::nullopt;
}

void JavascriptProcessor::writeToConsole (const juce::String& text)
{
    controller.getConsoleHandler().writeToConsole (text, MainController::CodeHandler::Level::Information, &module.asProcessor());
}

void JavascriptProcessor::handleSoftError (const juce::String& text)
{
    if (softErrorObserver)
        softErrorObserver (text);
}

// Returns true if this call took the lock. False means that the thread held it already and the
// slot was left alone, so a release is due only after true.
bool JavascriptProcessor::acquireScriptedLock (LockKind kind)
{
    // The cast relies on both enumerations giving the same lock the same number.
    const auto type = static_cast<LockHelpers::Type> (kind);

    if (LockHelpers::isLockedByCurrentThread (&controller, type))
        return false;

    // Asked before anything is locked, so a refused request leaves nothing held. The script gets a
    // plain string, without what precedes the first ": ".
    if (const auto objection = controller.getLocks().findObjection (type))
        throw LockHelpers::BadLockException { type, *objection }.getErrorMessage().fromFirstOccurrenceOf (": ", false, false);

    auto lock = std::make_unique<LockHelpers::ScopedTypeLock> (&controller, type);
    // The slot is written only once the lock is held, since until then it belongs to the thread
    // that has the lock.
    scriptedLocks[(size_t) kind] = std::move (lock);
    return true;
}

// reset() empties the slot first and destroys the lock after that, so the slot is no longer
// touched when another thread gets in. An empty slot is left as it is.
void JavascriptProcessor::releaseScriptedLock (LockKind kind) { scriptedLocks[(size_t) kind].reset(); }

void JavascriptProcessor::setDispatchDeferred (const dispatch::HashedPath& path, bool deferred)
{
    controller.getRootDispatcher().setState (path, deferred ? dispatch::State::paused : dispatch::State::running);
}

//==============================================================================
void JavascriptProcessor::addBreakpoint (const VexaJavascriptEngine::Breakpoint& place)
{
    const std::scoped_lock guard (breakpointLock);
    breakpoints.push_back ({ place });
}

void JavascriptProcessor::clearBreakpoints()
{
    const std::scoped_lock guard (breakpointLock);
    breakpoints.clear();
}

bool JavascriptProcessor::isBreakpointHit (int index) const
{
    const std::scoped_lock guard (breakpointLock);
    return juce::isPositiveAndBelow (index, breakpoints.size()) && breakpoints[(size_t) index].hit;
}

void JavascriptProcessor::breakpointWasHit (int index)
{
    {
        const std::scoped_lock guard (breakpointLock);

        // At most one breakpoint is marked. The index -1 matches none and so removes every mark.
        for (size_t i = 0; i < breakpoints.size(); ++i)
            breakpoints[i].hit = (int) i == index;
    }

    // Called after the breakpoint lock is released: it isn't recursive, and a listener that asks
    // isBreakpointHit() would otherwise block itself.
    breakpointListeners.call ([index] (VexaJavascriptEngine::Breakpoint::Listener& listener) { listener.onBreakpointHit (index); });

    if (index != -1)
        repaintUpdater.sendChangeMessage();
}

//==============================================================================
juce::ValueTree JavascriptProcessor::getContentPropertiesForDevice (int deviceType) const
{
    const ScriptLock lock (controller);
    const auto layout = allInterfaceData.getChildWithProperty ("DeviceType", DeviceSimulator::getDeviceTypeName (deviceType));
    // Either tree shares its data with the stored layouts, so a change made to it is a change to
    // them.
    return layout.isValid() ? layout : allInterfaceData.getChildWithProperty ("DeviceType", DeviceSimulator::getDeviceTypeName (0));
}

void JavascriptProcessor::setDeviceTypeForInterface (int deviceType)
{
    const ScriptLock lock (controller);
    const auto layout = allInterfaceData.getChildWithProperty ("DeviceType", DeviceSimulator::getDeviceTypeName (deviceType));

    module.restoreInterfaceData (layout.isValid() ? layout : allInterfaceData.getChild (0));
    // During a preset load the components are rebuilt by the compilation that follows. At other
    // times this withdraws an earlier request.
    layoutPending = controller.isBuildingModules();
}

ScriptParameterHandler& JavascriptProcessor::getActiveParameterHandler() { return *getCurrentParameterHandler (&contentParameters); }

ScriptParameterHandler& JavascriptProcessor::getNetworkFirstParameterHandler()
{
    // The compiled code's while the network is frozen: the graph's parameters would then change nothing that is heard.
    auto* network = getActiveOrFallbackNetwork();
    return network != nullptr ? *network->getCurrentParameterHandler() : contentParameters;
}

void JavascriptProcessor::saveScript (juce::ValueTree& state) const
{
    const ScriptLock lock (controller);
    saveNetworks (state);
    saveComplexDataTypeAmounts (state);

    // Until the script has compiled, there may be no components to hold the values.
    if (restoredValuesPending && module.restoredContentValues.hasType ("Content"))
    {
        // Takes the place of the "Content" that the module has already written from its
        // components. Without one, the removal does nothing.
        state.removeChild (state.getChildWithName ("Content"), nullptr);
        state.appendChild (module.restoredContentValues.createCopy(), nullptr);
    }

    state.appendChild (allInterfaceData.createCopy(), nullptr);

    // A script that couldn't be split into callbacks is written back as it was read, so loading
    // and saving a module doesn't lose it.
    const auto inlineScript = unparsedScript.isNotEmpty() ? unparsedScript : mergeCallbacksToScript();
    state.setProperty ("Script", connectedFileReference.isNotEmpty() ? externalScriptPrefix + connectedFileReference : inlineScript,
                       nullptr);
}

void JavascriptProcessor::restoreScript (const juce::ValueTree& state)
{
    {
        // The scope ends before compileScript(), whose job takes this lock itself and may run on
        // another thread.
        const ScriptLock lock (controller);
        restoreComplexDataTypes (state);
        restoreNetworks (module.asProcessor(), state);

        // The state holds either a set of layouts, one for each device type, or a single one,
        // which is wrapped as the desktop's. With neither, the present layouts stay.
        const auto layouts = state.getChildWithName ("UIData"), singleLayout = state.getChildWithName ("ContentProperties");

        if (layouts.getNumChildren() > 0 || singleLayout.isValid())
        {
            // Copies, because a tree can have only one parent and the preset's own must not
            // change.
            allInterfaceData = layouts.getNumChildren() > 0 ? layouts.createCopy() : makeInterfaceData (singleLayout.createCopy());
            ScriptComponent::convertNumericProperties (allInterfaceData);
            setDeviceTypeForInterface (-1);
        }

        const auto script = state["Script"].toString();
        connectedFileReference.clear();

        // Doesn't compile yet: the values below have to be in place first, and the end of this
        // function starts the compilation.
        if (script.startsWith (externalScriptPrefix))
            setConnectedFile (script.fromFirstOccurrenceOf (externalScriptPrefix, false, false), false);
        else if (! parseSnippetsFromString (script))
            unparsedScript = script;

        module.restoredContentValues = state.getChildWithName ("Content").createCopy();
        // Stops the next compilation from replacing these values with those of the present
        // components, and makes saveScript() store them until they have been applied.
        restoredValuesPending = true;
    }

    // A preset load compiles all scripts once their modules exist.
    if (! controller.isBuildingModules() && ProcessorHelpers::findParentProcessorInTree (&module.asProcessor(), true) != nullptr)
        compileScript();
}
} // namespace vexa
