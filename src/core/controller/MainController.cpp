/*
 * Builds and tears down one plug-in instance, and passes most calls on to the handlers it owns.
 * The constructor makes the handlers first, then the master chain, as nearly everything reaches
 * its neighbours through the controller's getters. Audio calls go to the BlockRenderer among the
 * handlers. shutDown() stops the threads before it deletes the tree, and the handlers go last, in
 * the destructor. The host, the prompts and the user preset model are borrowed pointers, with a
 * stand-by in the handlers for when they are null.
 */
#include "core/controller/MainController.h"

#include "base/async/Prompts.h"
#include "base/debug/ApiProviderBase.h"
#include "base/platform/Platform.h"
#include "base/dispatch/SingleValueSource.h"
#include "base/values/RuntimeTarget.h"
#include "core/controller/BlockRenderer.h"
#include "core/controller/CodeHandler.h"
#include "core/controller/CustomKeyboardState.h"
#include "core/controller/FontRegistry.h"
#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/HostLink.h"
#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/PreviewPlayer.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "core/controller/SampleManager.h"
#include "core/controller/ScriptTaskQueue.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/controller/settings/AutoSaver.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/registry/ModuleRegistry.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/ExpansionHandler.h"

namespace vexa
{
namespace
{
/** Compiles every script again when the setting that optimises them changes, and tells the open code editors of every
    script of a new code font size.
*/
struct SettingsWatcher final : private juce::ValueTree::Listener
{
    SettingsWatcher (MainController& owner, juce::ValueTree settings) : controller (owner), root (std::move (settings))
    {
        // JUCE keeps listeners with the ValueTree object they were added to, not with the data it
        // shares. The listener therefore goes on the member, which lives as long as the watcher.
        root.addListener (this);
    }

    ~SettingsWatcher() override { root.removeListener (this); }

    // JUCE also reports changes in children to a listener on their parent, so one listener on the
    // root sees every setting. The child's type tells which one changed, and the property's name
    // doesn't matter.
    void valueTreePropertyChanged (juce::ValueTree& setting, const juce::Identifier&) override
    {
        if (setting.hasType ("EnableOptimizations"))
            controller.recompileAllScripts();
        else if (setting.hasType ("CodeFontSize"))
            announceCodeFontSize();
    }

    void announceCodeFontSize()
    {
        // A setting may change while the instance closes.
        if (controller.getMainSynthChain() == nullptr)
            return;

        // The iterator visits the whole tree, and the cast picks out the processors that hold
        // scripts.
        for (auto* processor : ProcessorIterator<> (controller.getMainSynthChain()))
            if (auto* holder = dynamic_cast<ApiProviderBase::Holder*> (processor))
                holder->getEditorFontBroadcaster().sendChangeMessage();
    }

    MainController& controller;
    juce::ValueTree root;
};
} // namespace

/** Each member may use those above it, from its constructor to its destructor. */
struct MainController::Handlers
{
    // The first member's initialiser calls publish(), so the controller's pointer is set before
    // any later member is built. This works only while the controller reference is declared first.
    explicit Handlers (MainController& owner) : controller (publish (owner, this)) {}

    static MainController& publish (MainController& owner, Handlers* self)
    {
        // Only the address is stored, as the object is still being built. ownedHandlers can't
        // serve here: it gets its value after the whole constructor has returned.
        owner.handlers = self;
        return owner;
    }

    MainController& controller;

    // Returned by getHost(), getPrompts() and getUserPresetModel() while nothing is set, so
    // callers need no null check. They stand above the other handlers and so outlive them.
    HostLink noHost;
    Prompts noPrompts;
    UserPresetModel noUserPresets;

    PooledUIUpdater uiUpdater;
    // Takes the updater's address, and the two sources below take this object, so these four lines
    // must keep their order.
    dispatch::RootObject rootDispatcher { &uiUpdater };
    dispatch::library::ProcessorHandler processorSources { rootDispatcher };
    dispatch::library::CustomAutomationSourceManager automationSources { rootDispatcher };
    // Keeps up to 30000 units of history, but at least 30 transactions, even if those are larger.
    juce::UndoManager undoManager { 30000, 30 };

    AudioProcessorDriver settings { controller.getProjectInfo() };
    AutoSaver autoSaver { settings.getSettingsObject() };
    // Declared below the settings, so its destructor takes the listener off before the settings
    // themselves go.
    SettingsWatcher settingsWatcher { controller, settings.getSettingsObject().getRoot() };
    ModuleRegistry moduleRegistry;
    FontRegistry fonts;
    CustomKeyboardState keyboardState { &uiUpdater };
    CodeHandler console;

    KillStateHandler killState { controller };
    SampleManager sampleManager { controller };
    // Its timer asks the kill state on every tick, so killState has to be built before it and
    // destroyed after it.
    LockFreeDispatcher dispatcher { controller };
    FrontendHandler frontendHandler { &controller };
    ExpansionHandler expansionHandler { &controller };
    MacroManager macroManager { controller };
    MidiControllerAutomationHandler midiAutomation { controller };
    ProcessorChangeHandler processorChanges { controller };
    GlobalAsyncModuleHandler asyncModules { controller };

    PreviewPlayer preview { controller };
    BlockRenderer renderer { controller };
    PluginBypassHandler pluginBypass { controller };
};

//==============================================================================
MainController::MainController (ProjectInfo info) : projectInfo (std::move (info))
{
    ownedHandlers = std::make_unique<Handlers> (*this);
    getInternalClock().setBpm (getBpm());
    // getMainSynthChain() still returns null while the chain's constructor runs, since the pointer
    // is assigned only afterwards.
    mainSynthChain = std::make_unique<ModulatorSynthChain> (this, "Master Chain", maxNumVoices);
    getSettingManager().restoreGlobalSettings (*this, false);
    getExpansionHandler().refreshExpansions();
}

MainController::~MainController()
{
    // Returns at once if the owner has called it already.
    shutDown();

    // The owner's members may have asked for a service since, and it must not outlive the handlers either.
    services.clear();
    // Both handlers are members of the object that the next line deletes, so the flag has to be
    // copied now.
    getSettingManager().allSamplesFound = getFrontendHandler().areAllSamplesFound();
    // The raw pointer stays set during this call, so a handler that is being destroyed can still
    // reach those declared above it through the controller.
    ownedHandlers.reset();
}

void MainController::shutDown()
{
    // The exchange lets the first call through and turns back every later one, so the teardown
    // runs once.
    if (shuttingDown.exchange (true))
        return;

    // The scripts go first: a job on the loading thread may be waiting for their lock.
    if (auto* scripts = getScriptTaskQueue())
        scripts->stopScriptingThread();

    // With both threads stopped, neither can work on the objects and modules that are taken apart
    // below.
    getSampleManager().stopLoadingThread();

    // Each object is off the list and marked so before it is told, and isn't touched here after
    // its callback. The removal happens during the walk, so forEach() has to allow that.
    registeredObjects.forEach (
        [this] (ControlledObject* object)
        {
            registeredObjects.remove (object);
            object->registered = false;
            object->mainControllerShuttingDown();
        });

    // Queued jobs may refer to modules, and undo actions to their controls, so both go while the
    // tree still stands.
    getLockFreeDispatcher().clearQueueWithoutCalling();
    getControlUndoManager()->clearUndoHistory();
    // On the message thread this notifies synchronously, so listeners hear of the null before the
    // tree is deleted.
    setCurrentScriptLookAndFeel (nullptr);
    clearWebViews();

    getGlobalAsyncModuleHandler().deletePendingModules();
    mainSynthChain.reset();
    // Deleting the modules may have queued new jobs since the first call. The dispatcher's timer
    // runs until the handlers go, and would still call them.
    getLockFreeDispatcher().clearQueueWithoutCalling();

    // The queue is usually one of the services, so its pointer is cleared before they are deleted.
    // getScriptTaskQueue() then returns null, not a dangling address.
    scriptTaskQueue = nullptr;
    userPresetModel = nullptr;
    services.clear();
    // From here on getHost() and getPrompts() return their defaults, so the owner may delete what
    // it had set.
    host = nullptr;
    prompts = nullptr;
}

//==============================================================================
SampleMapPool& MainController::getCurrentSampleMapPool() const
{
    const auto* expansion = FullInstrumentExpansion::getCurrentFullExpansion (this);
    return (expansion != nullptr ? expansion->getPools() : getPools()).getSampleMapPool();
}

//==============================================================================
void MainController::setBufferSpecifications (double sampleRate, int samplesPerBlock)
{
    handlers->renderer.setBufferSpecifications (sampleRate, samplesPerBlock);
}

void MainController::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int chunkOffset)
{
    handlers->renderer.renderBlock (buffer, midi, chunkOffset);
}

int MainController::getMaximumChunkSize() const noexcept
{
    // The processing size includes the oversampling, which is divided out to get host samples:
    // 2048 at a factor of 4 gives 512. Before the host has prepared, the size is -1 and the
    // renderer's own maximum is returned.
    const auto size = getProcessingBufferSize();
    return size > 0 ? std::max (1, size / getOversamplingFactor()) : handlers->renderer.maximumBufferSize.load();
}

void MainController::setMaximumBufferSize (int size) { handlers->renderer.setMaximumBufferSize (size); }
bool MainController::setMinimumSampleRate (double sampleRate) { return handlers->renderer.setMinimumSampleRate (sampleRate); }
void MainController::resizeMultiChannelBuffer (int numChannels) { handlers->renderer.resizeMultiChannelBuffer (numChannels); }
void MainController::sendToMidiOut (const VexaEvent& event) noexcept { handlers->renderer.sendToMidiOut (event); }
void MainController::allNotesOff() noexcept { handlers->renderer.allNotesOffPending = true; }
void MainController::restartWithNextBlock() noexcept { handlers->renderer.restartPending = true; }
// Read and cleared in one step, so an event that arrives between the two isn't lost.
bool MainController::checkAndResetMidiInputFlag() noexcept { return handlers->renderer.midiInputFlag.exchange (false); }

double MainController::getHostSampleRate() const noexcept { return handlers->renderer.hostSampleRate; }
int MainController::getHostBufferSize() const noexcept { return handlers->renderer.hostBufferSize; }
double MainController::getProcessingSampleRate() const noexcept { return handlers->renderer.processingSampleRate; }
int MainController::getProcessingBufferSize() const noexcept { return handlers->renderer.processingBufferSize; }
int MainController::getOversamplingFactor() const noexcept { return handlers->renderer.oversamplingFactor; }
int MainController::getCurrentBufferSize() const noexcept { return handlers->renderer.currentBufferSize; }
float MainController::getCpuUsage() const noexcept { return handlers->renderer.cpuUsage; }
double MainController::getUptime() const noexcept { return handlers->renderer.uptime; }

bool MainController::isInsideAudioRendering() const noexcept
{
    // Tells whether this very thread is rendering. Another thread that asks during a block gets
    // false.
    return handlers->renderer.renderingThread == juce::Thread::getCurrentThreadId();
}

//==============================================================================
const juce::CriticalSection& MainController::getLockForType (LockHelpers::Type type) const
{
    // No role is passed, so the caller counts as UnknownThread and the message lock is tested on
    // every thread. A request for MessageLock itself always throws, as findObjection() has an
    // objection in either case.
    if (const auto objection = locks.findObjection (type))
        throw LockHelpers::BadLockException { type, *objection };

    // The lock is returned, not entered. Whoever enters it isn't recorded as its holder, so
    // isHeldByThisThread() won't report it.
    return locks.getUnchecked (type);
}

bool MainController::isSyncAccessAllowed() const noexcept
{
    // These two cases come first, so they allow access even to a thread that holds the message
    // lock.
    if (getSampleManager().isNonRealtime() || ! getKillStateHandler().isAlive())
        return true;

    // Refuses the message thread, and a background thread with a MessageManagerLock, even if the
    // audio is stopped.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        return false;

    const auto* scripts = getScriptTaskQueue();
    // Any other thread may go ahead while no audio runs, or while the script queue is busy.
    // Without a queue only the audio state counts.
    return ! getKillStateHandler().isAudioRunning() || (scripts != nullptr && scripts->isBusy());
}

bool MainController::isCallStackEnabled() const { return getSettingManager().getSettingsObject().getSetting ("EnableCallstack"); }

double MainController::getCompileTimeout() const
{
    // Two seconds is the floor: a setting of 0.5 gives 2.0, and one of 5 stays 5.0.
    return std::max (2.0, (double) getSettingManager().getSettingsObject().getSetting ("CompileTimeout"));
}

void MainController::connectToRuntimeTargets (const RuntimeTargetConsumer& consumer, bool connect) const
{
    // Calling an empty std::function would throw, hence the test. The same walk serves for
    // connecting and disconnecting, as the flag is handed through to the consumer.
    if (consumer != nullptr)
        runtimeSources.forEach ([&] (runtime_target::source_base* source) { consumer (connect, source->makeConnection()); });
}

void MainController::setCurrentScriptLookAndFeel (ScriptLookAndFeelPtr object)
{
    const auto isMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    // Listeners may touch the screen, so off the message thread the notification is asked for
    // asynchronously.
    scriptLookAndFeel.sendMessage (isMessageThread ? juce::sendNotificationSync : juce::sendNotificationAsync, std::move (object));
}

//==============================================================================
bool MainController::isHostEchoEnabled() const noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();
    // Looks for the calling thread's id among the 16 slots. Other threads may change theirs
    // meanwhile, but none of them stores this thread's id, so the result holds.
    return std::find (threadsWithoutHostEcho.begin(), threadsWithoutHostEcho.end(), thisThread) == threadsWithoutHostEcho.end();
}

// Kept for each thread, not as one flag: a host's write on the audio thread would else mute a knob that the message
// thread turns meanwhile. With every slot taken, the echo stays on.
MainController::ScopedHostEchoDisabler::ScopedHostEchoDisabler (MainController& controller) noexcept
{
    // A nested disabler on the same thread takes no slot. The outer one keeps the echo off until
    // its own scope ends.
    if (! controller.isHostEchoEnabled())
        return;

    for (auto& candidate : controller.threadsWithoutHostEcho)
    {
        // The exchange succeeds only on an empty slot, so two threads can't claim the same one. A
        // failed exchange writes the occupant's id into vacant, which is why each round starts
        // with a new null.
        if (juce::Thread::ThreadID vacant = nullptr; candidate.compare_exchange_strong (vacant, juce::Thread::getCurrentThreadId()))
        {
            slot = &candidate;
            return;
        }
    }
}

MainController::ScopedHostEchoDisabler::~ScopedHostEchoDisabler()
{
    // Only the disabler that claimed a slot frees it. A nested one, or one that found no vacancy,
    // has none.
    if (slot != nullptr)
        *slot = nullptr;
}

//==============================================================================
MainController::KillStateHandler& MainController::getKillStateHandler() const noexcept { return handlers->killState; }
// These getters follow the raw pointer, which is valid as soon as the first handler is being
// built. A handler's constructor may therefore use them, but only for handlers declared above it.
MainController::LockFreeDispatcher& MainController::getLockFreeDispatcher() const noexcept { return handlers->dispatcher; }
MainController::GlobalAsyncModuleHandler& MainController::getGlobalAsyncModuleHandler() const noexcept { return handlers->asyncModules; }
MainController::SampleManager& MainController::getSampleManager() const noexcept { return handlers->sampleManager; }
MainController::CodeHandler& MainController::getConsoleHandler() const noexcept { return handlers->console; }
MainController::ProcessorChangeHandler& MainController::getProcessorChangeHandler() const noexcept { return handlers->processorChanges; }
MainController::PluginBypassHandler& MainController::getPluginBypassHandler() const noexcept { return handlers->pluginBypass; }
MainController::MacroManager& MainController::getMacroManager() const noexcept { return handlers->macroManager; }
MidiControllerAutomationHandler& MainController::getMidiAutomationHandler() const noexcept { return handlers->midiAutomation; }
AudioProcessorDriver& MainController::getSettingManager() const noexcept { return handlers->settings; }
FrontendHandler& MainController::getFrontendHandler() const noexcept { return handlers->frontendHandler; }
ExpansionHandler& MainController::getExpansionHandler() const noexcept { return handlers->expansionHandler; }

juce::ValueTree MainController::exportWebViewResources() const
{
    const auto root = getExpansionHandler().getCurrentFileHandler().getRootFolder();
    return GlobalScriptCompileBroadcaster::exportWebViewResources (root, platform::getWebViewExportFolder());
}
// The pools belong to the frontend handler, so handlers declared above it can't use them in their
// constructors.
PoolCollection& MainController::getPools() const noexcept { return getFrontendHandler().getPools(); }
ModuleRegistry& MainController::getModuleRegistry() const noexcept { return handlers->moduleRegistry; }
EventIdHandler& MainController::getEventIdHandler() const noexcept { return handlers->renderer.eventIdHandler; }
PreviewPlayer& MainController::getPreviewPlayer() const noexcept { return handlers->preview; }
CustomKeyboardState& MainController::getKeyboardState() const noexcept { return handlers->keyboardState; }
FontRegistry& MainController::getFonts() const noexcept { return handlers->fonts; }
AutoSaver& MainController::getAutoSaver() const noexcept { return handlers->autoSaver; }
juce::UndoManager* MainController::getControlUndoManager() const noexcept { return &handlers->undoManager; }
PooledUIUpdater* MainController::getGlobalUIUpdater() const noexcept { return &handlers->uiUpdater; }
dispatch::RootObject& MainController::getRootDispatcher() const noexcept { return handlers->rootDispatcher; }
dispatch::library::ProcessorHandler& MainController::getProcessorDispatchHandler() const noexcept { return handlers->processorSources; }

dispatch::library::CustomAutomationSourceManager& MainController::getCustomAutomationSourceManager() const noexcept
{
    return handlers->automationSources;
}

HostLink& MainController::getHost() const noexcept
{
    // Loaded once into a local: with a second load, another thread could set null between the test
    // and the use.
    auto* current = host.load();
    return current != nullptr ? *current : handlers->noHost;
}

Prompts& MainController::getPrompts() const noexcept
{
    auto* current = prompts.load();
    return current != nullptr ? *current : handlers->noPrompts;
}

UserPresetModel& MainController::getUserPresetModel() const noexcept
{
    // A single load here too. shutDown() clears this pointer before it deletes the services, and
    // callers then get the empty model.
    auto* current = userPresetModel.load();
    return current != nullptr ? *current : handlers->noUserPresets;
}
} // namespace vexa
