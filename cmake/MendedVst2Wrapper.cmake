# The mend of JUCE's VST2 wrapper (see Dependencies.cmake). Each pair is a text of JUCE 7.0.5's and the one that replaces it.

vexa_mend_juce_module(juce_audio_plugin_client FILE VST/juce_VST_Wrapper.cpp TARGET juce_audio_plugin_client_VST
    SOURCE juce_audio_plugin_client_VST2.cpp REQUIRED REPLACE

# The rest of the module is JUCE's own, included by the module's path, as in the VST3 wrapper's mend.
[=[#include "../utility/juce_CheckSettingMacros.h"]=]
[=[#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>]=]
[=[#include "../utility/juce_IncludeSystemHeaders.h"]=]
[=[#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>]=]
[=[#include "../utility/juce_IncludeModuleHeaders.h"]=]
[=[#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>]=]
[=[#include "../utility/juce_WindowsHooks.h"]=]
[=[#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>]=]
[=[#include "../utility/juce_LinuxMessageThread.h"]=]
[=[#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>]=]

[=[    pointer_sized_int handleSetSampleRate (VstOpCodeArguments args)
    {
        sampleRate = args.opt;
        return 0;
    }

    pointer_sized_int handleSetBlockSize (VstOpCodeArguments args)
    {
        blockSize = (int32) args.value;
        return 0;
    }]=]
[=[    // The interface asks a host to set the rate and the block size while the plug-in is off, and the wrapper would keep
    // one that comes while it is on until it is next turned on. Hosts that send the track's own while on are taken as
    // turning it off, setting it, and turning it on again, or the plug-in would go on at the rate it was turned on at.
    template <typename Value>
    void setWhileOff (Value& setting, Value newValue)
    {
        if (! isProcessing || setting == newValue)
        {
            setting = newValue;
            return;
        }

        const TurningOnOrOff change (*this, true);
        suspend();
        setting = newValue;
        resume();
    }

    pointer_sized_int handleSetSampleRate (VstOpCodeArguments args)
    {
        setWhileOff (sampleRate, (double) args.opt);
        return 0;
    }

    pointer_sized_int handleSetBlockSize (VstOpCodeArguments args)
    {
        setWhileOff (blockSize, (int32) args.value);
        return 0;
    }]=]

# A host may go on calling process on its audio thread while its main thread turns the plug-in off or on, as Qtractor
# 0.9.31 does around a preset load, and the wrapper frees and remakes there the buffers that the call uses, deletes the
# channels that it copies through, and prepares the processor under it. The turn on or off first waits for a call that is
# under way, no longer than a block takes; a call that comes meanwhile, or while the plug-in is off, touches neither the
# buffers nor the processor and gives silence. The audio thread never waits. Until the host first turns it on, a call
# still turns it on itself, as the wrapper does for hosts that never do.
[=[    template <typename FloatType>
    void internalProcessReplacing (FloatType** inputs, FloatType** outputs,
                                   int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
        const bool isMidiEffect = processor->isMidiEffect();]=]
[=[    /** A process call of the host's, for its scope: whether it may use what a turn on or off remakes. */
    struct ProcessCall
    {
        explicit ProcessCall (JuceVSTWrapper& owner) noexcept : wrapper (owner)
        {
            wrapper.numProcessCalls.fetch_add (1);
            mayProcess = wrapper.isOn.load() || ! (wrapper.wasTurnedOnByHost.load() || wrapper.isTurningOnOrOff.load());
        }

        ~ProcessCall() { wrapper.numProcessCalls.fetch_sub (1); }

        JuceVSTWrapper& wrapper;
        bool mayProcess = false;
    };

    /** The host's turning the plug-in on or off, for its scope, once no process call is under way. */
    struct TurningOnOrOff
    {
        TurningOnOrOff (JuceVSTWrapper& owner, bool turnsOn) noexcept : wrapper (owner), isTurningOn (turnsOn)
        {
            wrapper.isTurningOnOrOff.store (true);
            wrapper.isOn.store (false);

            while (wrapper.numProcessCalls.load() != 0)
                Thread::yield();
        }

        ~TurningOnOrOff()
        {
            if (isTurningOn)
                wrapper.wasTurnedOnByHost.store (true);

            wrapper.isOn.store (isTurningOn && wrapper.isProcessing);
            wrapper.isTurningOnOrOff.store (false);
        }

        JuceVSTWrapper& wrapper;
        const bool isTurningOn;
    };

    template <typename FloatType>
    void internalProcessReplacing (FloatType** inputs, FloatType** outputs,
                                   int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
        const ProcessCall call (*this);

        if (call.mayProcess)
            return processWhileOn (inputs, outputs, numSamples, tmpBuffers);

        for (int i = 0; outputs != nullptr && i < vstEffect.numOutputs; ++i)
            if (outputs[i] != nullptr)
                FloatVectorOperations::clear (outputs[i], numSamples);
    }

    template <typename FloatType>
    void processWhileOn (FloatType** inputs, FloatType** outputs,
                         int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
        const bool isMidiEffect = processor->isMidiEffect();]=]

[=[    pointer_sized_int handleResumeSuspend (VstOpCodeArguments args)
    {
        if (args.value)
            resume();
        else
            suspend();

        return 0;
    }]=]
[=[    pointer_sized_int handleResumeSuspend (VstOpCodeArguments args)
    {
        const TurningOnOrOff change (*this, args.value != 0);

        if (args.value)
            resume();
        else
            suspend();

        return 0;
    }]=]

[=[    bool firstProcessCallback = true, shouldDeleteEditor = false;]=]
[=[    bool firstProcessCallback = true, shouldDeleteEditor = false;

    // The host's process calls under way; whether the plug-in is on, with no turn on or off under way; whether one is.
    std::atomic<int> numProcessCalls { 0 };
    std::atomic<bool> isOn { false }, isTurningOnOrOff { false }, wasTurnedOnByHost { false };]=]

# MinGW's compilers have __cdecl built in, and warn at each build that the wrapper defines it again, as nothing.
[=[#if ! JUCE_MSVC
 #define __cdecl
#endif]=]
[=[#if ! JUCE_MSVC && ! defined (__cdecl)
 #define __cdecl
#endif]=]
)
