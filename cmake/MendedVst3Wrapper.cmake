# The mend of JUCE's VST3 wrapper (see Dependencies.cmake). Each pair is a text of JUCE 7.0.5's and the one that replaces it.

vexa_mend_juce_module(juce_audio_plugin_client FILE VST3/juce_VST3_Wrapper.cpp TARGET juce_audio_plugin_client_VST3
    SOURCE juce_audio_plugin_client_VST3.cpp REQUIRED REPLACE

# The rest of the module is JUCE's own, which its headers include by the module's path: a second copy of them, that only
# a compiler that knows files by their content would take for the same, must not come in beside it.
[=[#include "../utility/juce_CheckSettingMacros.h"
#include "../utility/juce_IncludeSystemHeaders.h"
#include "../utility/juce_IncludeModuleHeaders.h"
#include "../utility/juce_WindowsHooks.h"
#include "../utility/juce_LinuxMessageThread.h"]=]
[=[#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>]=]

[=[#include <juce_audio_processors/format_types/juce_VST3Common.h>
]=]
[=[#include <juce_audio_processors/format_types/juce_VST3Common.h>
#include "base/files/Decoding.h"
]=]

# The interface asks a host to set up processing while the component is inactive, and the wrapper would only store a rate
# or block size that comes while it is active. Hosts that send another then are taken as deactivating, setting up and
# activating again, or the plug-in would go on at the rate it was activated at.
[=[        preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);

        return kResultTrue;]=]
[=[        if (active && (getPluginInstance().getSampleRate() != processSetup.sampleRate
                       || getPluginInstance().getBlockSize() != (int) processSetup.maxSamplesPerBlock))
        {
            setActive (false);
            setActive (true);
        }
        else
        {
            preparePlugin (processSetup.sampleRate, processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);
        }

        return kResultTrue;]=]

# The bypass, all that the wrapper keeps of its own in a state, is read in the host's call to set the state, which holds
# a workstation's audio: building the block's tree, and reading the property from it, ask JUCE's global pool for names
# three times, and that search, gone cold between one preset load and the next, took nearly half of the call. The
# reader's scan gives the same value and asks the pool for nothing; it holds the block to the same rules, so that a
# block whose tree is damaged turns the bypass off as before.
[=[                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));]=]
[=[                setBypassed (vexa::readTopFlag (data, static_cast<size_t> (sizeInBytes), "Bypass"));]=]

[=[            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }]=]
[=[            // Compared as bytes: read as UTF-8, the last few could lead the decoder past the end.
            if (std::memcmp (buffer + size - jucePrivDataIdentifierSize, kJucePrivateDataIdentifier, jucePrivDataIdentifierSize) == 0)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // The block lies between a zero length and the trailer, and is empty or a tree of the identifier's
                // name. A length that puts it anywhere else is wrong: the block is left out, and what comes before the
                // trailer is restored without it.
                const auto trailerSize = (uint64) (jucePrivDataIdentifierSize + sizeof (uint64));
                const auto isInPlace = [&]
                {
                    if (size < trailerSize + sizeof (uint64) || privateDataSize > size - trailerSize - sizeof (uint64))
                        return false;

                    const auto* block = buffer + (size - trailerSize - privateDataSize);
                    const char zeroLength[sizeof (uint64)] {};

                    return std::memcmp (block - sizeof (uint64), zeroLength, sizeof (uint64)) == 0
                           && (privateDataSize == 0
                               || (privateDataSize > jucePrivDataIdentifierSize
                                   && std::memcmp (block, kJucePrivateDataIdentifier, jucePrivDataIdentifierSize + 1) == 0));
                };

                if (isInPlace())
                {
                    size -= privateDataSize + trailerSize;

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
                else
                {
                    size -= trailerSize;
                }
            }]=]

[=[            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;

            if (len == 0)
                return false;]=]
[=[            // Each read goes on where the last one ended, and asks for no more than is left.
            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (addBytesToPointer (block.getData(), len), static_cast<int32> ((int) block.getSize() - len), &bytesRead)
                    != kResultOk)
                    break;

            if (len <= 0)
                return false;

            len = jmin (len, static_cast<int> (block.getSize()));]=]

# The host's component handler is called on the host's thread alone, the one that gave it: inside a call of the host's,
# or from the run loop that the host lends the plug-in's window, and never once the host has taken it back. On Linux,
# where the host has lent no run loop, JUCE's message thread is one of the plug-in's own, and a host that brings a call
# from there over to its own thread runs it later, maybe after it has let the instance go. So a parameter that changes
# elsewhere reaches the host with the next block, as JUCE sends a change from any other thread than its message thread,
# and a restart waits for the host's thread. One that the wrapper asks for while the host is setting the component's
# state, through the component's setState or the controller's setComponentState, waits until that call has returned:
# JUCE's restarts the controller from inside setComponentState, and from inside setState wherever the host's thread is
# the message thread, and a host that holds a lock of its own across those calls, which its restartComponent takes
# again, waits there for good. A host that never lends a run loop, and so never has that restart, is told of each
# restored value that changes inside its call that sets the controller's state, on its own thread, as an edit.
[=[    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {
        // As an IEditController member, the host should only call this from the message thread.
        assertHostMessageThread();
]=]
[=[    tresult PLUGIN_API setComponentState (IBStream* stream) override
    {
        // As an IEditController member, the host should only call this from the message thread.
        assertHostMessageThread();
        const HostSetsState hostSetsState { this };
]=]

[=[                setParamNormalized (vstParamId, paramValue);
            }
        }

        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]=]
[=[                // A host that lends no run loop, which the restart waits for, is told of each value that changes.
                if (getParamNormalized (vstParamId) != paramValue)
                {
                    setParamNormalized (vstParamId, paramValue);

                    if (isOnHostThread())
                        performEdit (vstParamId, paramValue);
                }
            }
        }

        // The host has the restored values now: what it gives the processor from now on comes after the restore.
        statesKnownToHost = statesRestored.load();
        componentRestarter.restart (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]=]

[=[    void restartComponentOnMessageThread (int32 flags) override
    {
        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)]=]
[=[public:
    /** While one lives, the restarts that the wrapper asks for are held back, and reach the host from the message loop
        once the last one has gone. */
    class HostSetsState
    {
    public:
        explicit HostSetsState (JuceVST3EditController* c) : controller (c)
        {
            if (controller != nullptr)
                ++controller->statesBeingSet;
        }

        ~HostSetsState()
        {
            if (controller != nullptr)
                --controller->statesBeingSet;
        }

        HostSetsState (const HostSetsState&) = delete;
        HostSetsState& operator= (const HostSetsState&) = delete;

    private:
        JuceVST3EditController* controller;
    };

    /** Whether the calling thread is the host's, that gave the component handler: the only one that may call it. */
    bool isOnHostThread() const noexcept { return hostThread.load() == std::this_thread::get_id(); }

    /** The restores of the component's state that the host has asked for, and how many of them it had asked for when it
        last set the controller's state, which tells it the restored values. Until it has set it after a restore, its own
        values are those from before, and so are those that it gives the processor. Any thread. */
    std::atomic<uint64> statesRestored { 0 }, statesKnownToHost { 0 };

    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        heldRestart.forget();
        hostThread = handler != nullptr ? std::this_thread::get_id() : std::thread::id();
        return Vst::EditController::setComponentHandler (handler);
    }

    /** The host's thread, as the host lends the plug-in's window its run loop: the message loop now runs there. */
    void hostLendsItsRunLoop() { heldRestart.retry(); }

private:
    /** Brings the flags that were held back to the host from the message loop, once that runs on the host's thread. */
    class HeldRestart final : private AsyncUpdater
    {
    public:
        explicit HeldRestart (JuceVST3EditController& c) : controller (c) {}
        ~HeldRestart() override { cancelPendingUpdate(); }

        void hold (int32 newFlags)
        {
            flags.fetch_or (newFlags);
            triggerAsyncUpdate();
        }

        void retry()
        {
            if (flags.load() != 0)
                triggerAsyncUpdate();
        }

        void forget()
        {
            flags = 0;
            cancelPendingUpdate();
        }

    private:
        void handleAsyncUpdate() override
        {
            // On a thread of the plug-in's, they wait for the host's.
            if (controller.isOnHostThread())
                if (const auto held = flags.exchange (0); held != 0)
                    controller.restartComponentOnMessageThread (held);
        }

        JuceVST3EditController& controller;
        std::atomic<int32> flags { 0 };
    };

    std::atomic<int> statesBeingSet { 0 };
    std::atomic<std::thread::id> hostThread {};
    HeldRestart heldRestart { *this };

    void restartComponentOnMessageThread (int32 flags) override
    {
        if (statesBeingSet.load() > 0 || ! isOnHostThread())
        {
            heldRestart.hold (flags);
            return;
        }

        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)]=]

[=[    tresult PLUGIN_API setState (IBStream* state) override
    {
        // The VST3 spec requires that this function is called from the UI thread.
        // If this assertion fires, your host is misbehaving!
        assertHostMessageThread();
]=]
[=[    tresult PLUGIN_API setState (IBStream* state) override
    {
        // The VST3 spec requires that this function is called from the UI thread.
        // If this assertion fires, your host is misbehaving!
        assertHostMessageThread();
        const JuceVST3EditController::HostSetsState hostSetsState { juceVST3EditController.get() };

        // A host sets the controller's state after the component's, as the interface asks: until then, it knows the
        // values from before this restore, and what it gives the processor is from before it.
        if (juceVST3EditController != nullptr)
            ++juceVST3EditController->statesRestored;
]=]

[=[    void beginGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && MessageManager::getInstance()->isThisTheMessageThread())
            beginEdit (vstParamId);
    }

    void endGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && MessageManager::getInstance()->isThisTheMessageThread())
            endEdit (vstParamId);
    }

    void paramChanged (Steinberg::int32 parameterIndex, Vst::ParamID vstParamId, double newValue)
    {
        if (inParameterChangedCallback || inSetState)
            return;

        if (MessageManager::getInstance()->isThisTheMessageThread())]=]
[=[    void beginGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && isOnHostThread())
            beginEdit (vstParamId);
    }

    void endGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && isOnHostThread())
            endEdit (vstParamId);
    }

    void paramChanged (Steinberg::int32 parameterIndex, Vst::ParamID vstParamId, double newValue)
    {
        if (inParameterChangedCallback || inSetState)
            return;

        if (isOnHostThread())]=]

[=[    tresult PLUGIN_API terminate() override
    {
        if (auto* pluginInstance = getPluginInstance())
            pluginInstance->removeListener (this);

        audioProcessor = nullptr;
]=]
[=[    tresult PLUGIN_API terminate() override
    {
        if (auto* pluginInstance = getPluginInstance())
            pluginInstance->removeListener (this);

        audioProcessor = nullptr;
        heldRestart.forget();
        hostThread = std::thread::id();
]=]

[=[           #if JUCE_LINUX || JUCE_BSD
            eventHandler->registerHandlerForFrame (plugFrame);
           #endif

            systemWindow = parent;]=]
[=[           #if JUCE_LINUX || JUCE_BSD
            eventHandler->registerHandlerForFrame (plugFrame);
            owner->hostLendsItsRunLoop();
           #endif

            systemWindow = parent;]=]

# The host takes the values that it gives with a block before the block begins, after the last one ended: those of a block
# whose host had yet to learn a restore's values by the end of the one before may be from before that restore, as one that
# was set just before the component's state and taken as the host set it was, and the restore comes after them. The first
# block after a restore of the component is the plug-in's own to order, as it stamps the restore.
[=[        if (data.inputParameterChanges != nullptr)
            processParameterChanges (*data.inputParameterChanges);]=]
[=[        if (data.inputParameterChanges != nullptr && hostKnewRestoredValues)
            processParameterChanges (*data.inputParameterChanges);]=]

[=[            MidiEventList::pluginToHostEventList (*data.outputEvents, midiBuffer);
       #endif

        return kResultTrue;
    }]=]
[=[            MidiEventList::pluginToHostEventList (*data.outputEvents, midiBuffer);
       #endif

        if (juceVST3EditController != nullptr)
        {
            const auto restored = juceVST3EditController->statesRestored.load();
            hostKnewRestoredValues = juceVST3EditController->statesKnownToHost.load() >= restored;
        }
        else
        {
            hostKnewRestoredValues = true;
        }

        return kResultTrue;
    }]=]

[=[    AudioProcessor* pluginInstance = nullptr;
]=]
[=[    AudioProcessor* pluginInstance = nullptr;
    bool hostKnewRestoredValues = true; // the audio thread's
]=]

# A host may go on calling process on its audio thread while its main thread sets the component up, turns it on or off or
# lets it go, as Qtractor 0.9.31 does around a preset load through its VST2 plug-ins. There the wrapper rebuilds the
# channel maps and the scratch buffer that a call under way builds its buffer from, frees the buffer that the call plays
# the processor in, and prepares the processor under it. Each such call of the host's first waits for a process call
# that is under way, no longer than a block takes; a call that comes meanwhile, or while the component is inactive,
# touches neither the maps nor the processor and gives silence. The audio thread never waits. Until the host first turns
# the component on or off, a call still plays, as the wrapper plays for hosts that never activate it.
[=[        processContext.sampleRate = processSetup.sampleRate;
        preparePlugin (processSetup.sampleRate, (int) processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);

        return kResultTrue;
    }

    tresult PLUGIN_API terminate() override
    {
        getPluginInstance().releaseResources();
        return kResultTrue;
    }]=]
[=[        const HostTurn turn (*this);
        processContext.sampleRate = processSetup.sampleRate;
        preparePlugin (processSetup.sampleRate, (int) processSetup.maxSamplesPerBlock, CallPrepareToPlay::no);

        return kResultTrue;
    }

    tresult PLUGIN_API terminate() override
    {
        const HostTurn turn (*this, HostTurn::turnsOff);
        getPluginInstance().releaseResources();
        return kResultTrue;
    }]=]

[=[    tresult PLUGIN_API setActive (TBool state) override
    {
        const auto willBeActive = (state != 0);
]=]
[=[    tresult PLUGIN_API setActive (TBool state) override
    {
        const auto willBeActive = (state != 0);
        const HostTurn turn (*this, willBeActive ? HostTurn::turnsOn : HostTurn::turnsOff);
]=]

[=[                                    TBool state) override
    {
        // The host is misbehaving! The plugin must be deactivated before setting new arrangements.
        jassert (! active);
]=]
[=[                                    TBool state) override
    {
        // The host is misbehaving! The plugin must be deactivated before setting new arrangements.
        jassert (! active);
        const HostTurn turn (*this);
]=]

[=[                                           Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override
    {
        if (active)]=]
[=[                                           Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override
    {
        const HostTurn turn (*this);

        if (active)]=]

[=[    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& newSetup) override
    {
        ScopedInSetupProcessingSetter inSetupProcessingSetter (juceVST3EditController);
]=]
[=[    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& newSetup) override
    {
        const HostTurn turn (*this);
        ScopedInSetupProcessingSetter inSetupProcessingSetter (juceVST3EditController);
]=]

[=[    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
            return kResultFalse;
]=]
[=[    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
            return kResultFalse;

        const ProcessCall call (*this);

        if (! call.mayProcess)
        {
            giveSilence (data);
            return kResultTrue;
        }
]=]

[=[    //==============================================================================
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {]=]
[=[    /** A process call of the host's, for its scope: whether it may use what the host's turns remake. */
    struct ProcessCall
    {
        explicit ProcessCall (JuceVST3Component& owner) noexcept : component (owner)
        {
            component.numProcessCalls.fetch_add (1);
            mayProcess = component.numTurns.load() == 0 && (component.isOn.load() || ! component.wasTurnedByHost.load());
        }

        ~ProcessCall() { component.numProcessCalls.fetch_sub (1); }

        JuceVST3Component& component;
        bool mayProcess = false;
    };

    /** A call of the host's that sets the component up, turns it on or off or lets it go, for its scope, once no process
        call is under way. Such calls may nest. */
    struct HostTurn
    {
        enum Change { keepsItOnOrOff, turnsOn, turnsOff };

        explicit HostTurn (JuceVST3Component& owner, Change turnChange = keepsItOnOrOff) noexcept
            : component (owner), change (turnChange)
        {
            component.numTurns.fetch_add (1);

            while (component.numProcessCalls.load() != 0)
                Thread::yield();
        }

        ~HostTurn()
        {
            if (change != keepsItOnOrOff)
            {
                component.isOn.store (change == turnsOn);
                component.wasTurnedByHost.store (true);
            }

            component.numTurns.fetch_sub (1);
        }

        HostTurn (const HostTurn&) = delete;
        HostTurn& operator= (const HostTurn&) = delete;

        JuceVST3Component& component;
        const Change change;
    };

    /** Clears each output channel that the host gave, and tells the host that they are silent. */
    static void giveSilence (Vst::ProcessData& data)
    {
        for (int32 bus = 0; data.outputs != nullptr && bus < data.numOutputs; ++bus)
        {
            auto& output = data.outputs[bus];

            for (int32 channel = 0; channel < output.numChannels; ++channel)
            {
                if (data.symbolicSampleSize == Vst::kSample64)
                {
                    if (output.channelBuffers64 != nullptr && output.channelBuffers64[channel] != nullptr)
                        FloatVectorOperations::clear (output.channelBuffers64[channel], jmax (0, (int) data.numSamples));
                }
                else if (output.channelBuffers32 != nullptr && output.channelBuffers32[channel] != nullptr)
                {
                    FloatVectorOperations::clear (output.channelBuffers32[channel], jmax (0, (int) data.numSamples));
                }
            }

            output.silenceFlags = output.numChannels >= 64 ? ~(uint64) 0 : (((uint64) 1 << output.numChannels) - 1);
        }
    }

    //==============================================================================
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {]=]

[=[    ClientBufferMapper bufferMapper;

    bool active = false;
]=]
[=[    ClientBufferMapper bufferMapper;

    bool active = false;

    // The host's process calls under way and its turns under way; whether the component is on, with no turn under way;
    // and whether the host has turned it on or off yet.
    std::atomic<int> numProcessCalls { 0 }, numTurns { 0 };
    std::atomic<bool> isOn { false }, wasTurnedByHost { false };
]=]
)
