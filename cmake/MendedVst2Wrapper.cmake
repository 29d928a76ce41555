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

# MinGW's compilers have __cdecl built in, and warn at each build that the wrapper defines it again, as nothing.
[=[#if ! JUCE_MSVC
 #define __cdecl
#endif]=]
[=[#if ! JUCE_MSVC && ! defined (__cdecl)
 #define __cdecl
#endif]=]
)
