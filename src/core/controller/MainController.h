#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "core/controller/GlobalScriptCompileBroadcaster.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/OverlayMessageBroadcaster.h"
#include "core/controller/ProjectInfo.h"
#include "core/controller/ServiceSlots.h"
#include "core/controller/TempoBroadcaster.h"

namespace vexa
{
class AudioProcessorDriver;
class AutoSaver;
class ControlledObject;
class CustomKeyboardState;
class DebugLogger;
class EventIdHandler;
class ExpansionHandler;
class FontRegistry;
class FrontendHandler;
class HostLink;
class MidiControllerAutomationHandler;
class ModulatorSynthChain;
class ModuleRegistry;
class PoolCollection;
class PreviewPlayer;
class Prompts;
class ScriptTaskQueue;
class UserPresetModel;
class VexaEvent;

template <typename Data>
class SharedPoolBase;

namespace runtime_target
{
struct connection;
struct source_base;
} // namespace runtime_target

namespace dispatch
{
class RootObject;

namespace library
{
class ProcessorHandler;
struct CustomAutomationSourceManager;
} // namespace library
} // namespace dispatch

/** The centre of one plug-in instance. It owns the module tree and the handlers around it, and renders the audio.

    Each handler has a header of its own. Make and destroy a controller on the message thread.
*/
class MainController : public GlobalScriptCompileBroadcaster, public OverlayMessageBroadcaster, public TempoBroadcaster
{
public:
    class CodeHandler;
    class GlobalAsyncModuleHandler;
    class KillStateHandler;
    class LockFreeDispatcher;
    class MacroManager;
    class PluginBypassHandler;
    class ProcessorChangeHandler;
    class SampleManager;
    class UserPresetHandler;

    explicit MainController (
        ProjectInfo = {
            .companyName = "Vexa", .productName = "Untitled", .version = "1.0.0", .defaultUserPreset = {}, .compiledNetworkIds = {} });
    ~MainController() override;

    /** Stops the threads, then deletes the tree and the services. An owner whose members those may use calls this first. */
    void shutDown();
    bool isShuttingDown() const noexcept { return shuttingDown; }

    const ProjectInfo& getProjectInfo() const noexcept { return projectInfo; }

    /** Null only while the controller is being built or shut down. */
    ModulatorSynthChain* getMainSynthChain() const noexcept { return mainSynthChain.get(); }

    //==============================================================================
    /** Takes the host's rate and largest block, and prepares the tree. Blocks that arrive meanwhile are silent. */
    void setBufferSpecifications (double sampleRate, int samplesPerBlock);

    /** From 16 to 512. */
    void setMaximumBufferSize (int);

    /** Oversamples by up to 8 to come near this rate. True if the factor is to change, which happens on the loading thread. */
    bool setMinimumSampleRate (double);

    /** For the master chain to call when its number of channels changes. */
    void resizeMultiChannelBuffer (int numChannels);

    /** Renders in place. The MIDI input is dropped, and replaced with the block's MIDI output.

        A host block longer than getMaximumChunkSize() has to come in pieces, each with its offset from the block's start.
    */
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&, int chunkOffset = 0);
    int getMaximumChunkSize() const noexcept;

    /** Any thread. The time stamp counts from the start of the block that is rendered next, or now. */
    void sendToMidiOut (const VexaEvent&) noexcept;

    /** Ends all notes at the start of the next block. */
    void allNotesOff() noexcept;

    /** Any thread. The next block starts without a tail, and with every ramp at its end. */
    void restartWithNextBlock() noexcept;

    /** These two are 0 until the host has given them. */
    double getHostSampleRate() const noexcept;
    int getHostBufferSize() const noexcept;

    /** These two include the oversampling, and are -1 until the host has prepared. */
    double getProcessingSampleRate() const noexcept;
    int getProcessingBufferSize() const noexcept;

    int getOversamplingFactor() const noexcept;
    int getCurrentBufferSize() const noexcept;

    /** In percent of a block's duration, with the peaks held. */
    float getCpuUsage() const noexcept;

    /** Seconds of audio rendered so far. */
    double getUptime() const noexcept;

    bool isInsideAudioRendering() const noexcept;

    /** Sends on the audio thread, when a block's length differs from that of the one before. */
    LambdaBroadcaster<int>& getBlockSizeBroadcaster() noexcept { return blockSizeBroadcaster; }

    /** Sends the processing rate and block size, on the message thread. */
    LambdaBroadcaster<double, int>& getSpecBroadcaster() noexcept { return specBroadcaster; }

    //==============================================================================
    /** The audio lock. A block that arrives while it is held is lost, so hold it briefly. */
    const juce::CriticalSection& getLock() const noexcept { return locks.getUnchecked (LockHelpers::Type::AudioLock); }

    /** Throws a LockHelpers::BadLockException if the calling thread must not take that lock now. */
    const juce::CriticalSection& getLockForType (LockHelpers::Type) const;
    const LockHelpers::LockSet& getLocks() const noexcept { return locks; }

    /** Whether the calling thread may change modules directly. */
    bool isSyncAccessAllowed() const noexcept;

    //==============================================================================
    /** Replaces the whole tree, on the loading thread and in silence. */
    void loadPresetFromValueTree (const juce::ValueTree&);

    /** Empties the tree, and puts every service back to its start. */
    void resetControllerState();

    void compileAllScripts();
    void recompileAllScripts();

    /** Makes every sound generator's soft bypass follow its bypass flag, on the loading thread. */
    void refreshSoftBypassStates();

    /** Applies a changed voice amount multiplier. */
    void refreshVoiceLimits();

    bool isCallStackEnabled() const;

    /** In seconds. */
    double getCompileTimeout() const;

    //==============================================================================
    using RuntimeTargetConsumer = std::function<void (bool connect, const runtime_target::connection&)>;

    /** Global cables and their like announce themselves here, and leave before they are deleted. */
    void addRuntimeSource (runtime_target::source_base* source) { runtimeSources.addIfAbsent (source); }
    void removeRuntimeSource (runtime_target::source_base* source) { runtimeSources.remove (source); }

    /** Offers the consumer a connection to each source. */
    void connectToRuntimeTargets (const RuntimeTargetConsumer&, bool connect) const;

    //==============================================================================
    KillStateHandler& getKillStateHandler() const noexcept;
    LockFreeDispatcher& getLockFreeDispatcher() const noexcept;
    GlobalAsyncModuleHandler& getGlobalAsyncModuleHandler() const noexcept;
    SampleManager& getSampleManager() const noexcept;
    CodeHandler& getConsoleHandler() const noexcept;
    ProcessorChangeHandler& getProcessorChangeHandler() const noexcept;
    PluginBypassHandler& getPluginBypassHandler() const noexcept;
    MacroManager& getMacroManager() const noexcept;
    MidiControllerAutomationHandler& getMidiAutomationHandler() const noexcept;
    AudioProcessorDriver& getSettingManager() const noexcept;
    FrontendHandler& getFrontendHandler() const noexcept;
    ExpansionHandler& getExpansionHandler() const noexcept;

    /** Of the web views whose root lies in the current file handler's root folder, for a full expansion. */
    juce::ValueTree exportWebViewResources() const;
    using GlobalScriptCompileBroadcaster::exportWebViewResources;
    ModuleRegistry& getModuleRegistry() const noexcept;
    EventIdHandler& getEventIdHandler() const noexcept;
    PreviewPlayer& getPreviewPlayer() const noexcept;
    CustomKeyboardState& getKeyboardState() const noexcept;
    FontRegistry& getFonts() const noexcept;
    AutoSaver& getAutoSaver() const noexcept;
    juce::UndoManager* getControlUndoManager() const noexcept;

    /** These two are services, made on first use. */
    UserPresetHandler& getUserPresetHandler();
    DebugLogger& getDebugLogger();

    /** The product's own pools. The expansion handler knows which pools a reference belongs to. */
    PoolCollection& getPools() const noexcept;

    /** That of the current expansion, if it has taken the product's place. */
    SharedPoolBase<juce::ValueTree>& getCurrentSampleMapPool() const;

    PooledUIUpdater* getGlobalUIUpdater() const noexcept;
    dispatch::RootObject& getRootDispatcher() const noexcept;
    dispatch::library::ProcessorHandler& getProcessorDispatchHandler() const noexcept;
    dispatch::library::CustomAutomationSourceManager& getCustomAutomationSourceManager() const noexcept;

    //==============================================================================
    // The seams to the rooms above. What is set by pointer is not owned, and null brings back a default that does nothing.

    HostLink& getHost() const noexcept;
    void setHost (HostLink* newHost) noexcept { host = newHost; }

    Prompts& getPrompts() const noexcept;
    void setPrompts (Prompts* newPrompts) noexcept { prompts = newPrompts; }

    UserPresetModel& getUserPresetModel() const noexcept;
    void setUserPresetModel (UserPresetModel* model) noexcept { userPresetModel = model; }

    /** Texts kept for the script layer. recompileAllScripts() hands each to the handler and forgets them all, and so
        does a reset, without the handler. Any thread; the handler is called on the thread that recompiles, without a lock.
    */
    using ScriptStringHandler = std::function<void (const juce::String&)>;
    void addPendingScriptString (const juce::String&);
    juce::StringArray getPendingScriptStrings() const;
    void setScriptStringHandler (ScriptStringHandler);

    /** Null while nothing runs scripts. The queue is usually one of the services. */
    ScriptTaskQueue* getScriptTaskQueue() const noexcept { return scriptTaskQueue; }
    void setScriptTaskQueue (ScriptTaskQueue* queue) noexcept { scriptTaskQueue = queue; }

    /** This instance's one object of a class, made on first use: from the controller's address if it takes that.
        Services outlive the tree.
    */
    template <typename Service>
    Service& getService()
    {
        return services.getOrCreate<Service> (
            [&]
            {
                if constexpr (std::is_constructible_v<Service, MainController*>)
                    return std::make_unique<Service> (this);
                else
                    return std::make_unique<Service>();
            });
    }

    ServiceSlots& getServices() noexcept { return services; }
    const ServiceSlots& getServices() const noexcept { return services; }

    /** The look-and-feel object that the interface script has installed, or null. The screen follows it through the broadcaster. */
    using ScriptLookAndFeelPtr = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;
    ScriptLookAndFeelPtr getCurrentScriptLookAndFeel() const { return std::get<0> (scriptLookAndFeel.getLastValues()); }
    void setCurrentScriptLookAndFeel (ScriptLookAndFeelPtr);
    LambdaBroadcaster<ScriptLookAndFeelPtr>& getScriptLookAndFeelBroadcaster() noexcept { return scriptLookAndFeel; }

    /** Sends during resetControllerState(), for services that have a start to go back to. */
    LambdaBroadcaster<>& getResetBroadcaster() noexcept { return resetBroadcaster; }

    //==============================================================================
    /** While the modules of a preset are built, scripts wait with compiling and the MIDI automation with restoring. */
    bool isBuildingModules() const noexcept { return buildingModules; }
    void setBuildingModules (bool isBuilding) noexcept { buildingModules = isBuilding; }

    bool shouldUseSoftBypassRamps() const noexcept { return softBypassRampsEnabled; }
    void setUseSoftBypassRamps (bool shouldUse) noexcept { softBypassRampsEnabled = shouldUse; }

    bool isChanged() const noexcept { return changed; }
    void setChanged (bool isNowChanged = true) noexcept { changed = isNowChanged; }

    /** While set, controls post their values to the host instead of sending them at once. */
    bool shouldDeferParameterUpdates() const noexcept { return deferParameterUpdates; }
    void setDeferParameterUpdates (bool shouldDefer) noexcept { deferParameterUpdates = shouldDefer; }

    /** Whether a control that changes on the calling thread may tell the host. */
    bool isHostEchoEnabled() const noexcept;

    /** Keeps the calling thread's control changes from the host, while they come from the host or from automation. */
    class ScopedHostEchoDisabler
    {
    public:
        explicit ScopedHostEchoDisabler (MainController&) noexcept;
        ~ScopedHostEchoDisabler();

    private:
        std::atomic<juce::Thread::ThreadID>* slot = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedHostEchoDisabler)
    };

    double getGlobalPitchFactor() const noexcept { return globalPitchFactor; }
    void setGlobalPitchFactor (double factor) noexcept { globalPitchFactor = factor; }

    double getGlobalPlaybackRatio() const noexcept { return globalPlaybackRatio; }
    void setGlobalPlaybackRatio (double ratio) noexcept { globalPlaybackRatio = ratio; }

    /** Whether a block has had events to render since the last call. */
    bool checkAndResetMidiInputFlag() noexcept;

private:
    friend class ControlledObject;
    class BlockRenderer;
    struct Handlers;

    void loadPresetInternal (const juce::ValueTree&);

    const ProjectInfo projectInfo;
    LockHelpers::LockSet locks;
    CallbackList<ControlledObject*> registeredObjects;
    CallbackList<runtime_target::source_base*> runtimeSources;

    std::atomic<HostLink*> host { nullptr };
    std::atomic<Prompts*> prompts { nullptr };
    std::atomic<UserPresetModel*> userPresetModel { nullptr };
    std::atomic<ScriptTaskQueue*> scriptTaskQueue { nullptr };

    std::atomic<bool> shuttingDown { false }, buildingModules { false }, softBypassRampsEnabled { true }, changed { false },
        deferParameterUpdates { false };
    std::atomic<double> globalPitchFactor { 1.0 }, globalPlaybackRatio { 1.0 };
    std::array<std::atomic<juce::Thread::ThreadID>, 16> threadsWithoutHostEcho {};

    LambdaBroadcaster<int> blockSizeBroadcaster;
    LambdaBroadcaster<double, int> specBroadcaster;
    LambdaBroadcaster<ScriptLookAndFeelPtr> scriptLookAndFeel;
    LambdaBroadcaster<> resetBroadcaster;

    juce::CriticalSection pendingScriptLock;
    juce::StringArray pendingScriptStrings;
    ScriptStringHandler scriptStringHandler;

    Handlers* handlers = nullptr; // set before the handlers are built, since they reach each other through the controller
    std::unique_ptr<Handlers> ownedHandlers;
    ServiceSlots services;
    std::unique_ptr<ModulatorSynthChain> mainSynthChain;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainController)
};
} // namespace vexa
