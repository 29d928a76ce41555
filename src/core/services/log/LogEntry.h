#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
class Processor;

/** The places that log entries and performance checks refer to. */
enum class LogLocation
{
    Empty = 0,
    MainRenderCallback,
    SynthChainRendering,
    SynthPreVoiceRendering,
    SynthPostVoiceRenderingGainMod,
    SynthPostVoiceRendering,
    SynthRendering,
    TimerCallback,
    SynthVoiceRendering,
    MultiMicSampleRendering,
    SampleRendering,
    SampleLoaderPreFillVoiceBufferRead,
    SampleLoaderPreFillVoiceBufferWrite,
    SampleLoaderPostFillVoiceBuffer,
    SampleLoaderPostFillVoiceBufferWrapped,
    SampleVoiceBufferFill,
    SampleVoiceBufferFillPost,
    SampleLoaderReadOperation,
    MasterEffectRendering,
    ConvolutionRendering,
    VoiceEffectRendering,
    ScriptFXRendering,
    ScriptFXRenderingPost,
    ModulatorChainVoiceRendering,
    ModulatorChainTimeVariantRendering,
    DspInstanceRendering,
    DspInstanceRenderingPost,
    NoteOnCallback,
    NoteOffCallback,
    ScriptMidiEventCallback,
    SampleStart,
    DeleteOneSample,
    DeleteAllSamples,
    AddOneSample,
    AddMultipleSamples,
    SampleMapLoading,
    SampleMapLoadingFromFile,
    SamplePreloadThread,
    numLocations
};

enum class FailureType
{
    Empty = 0,
    SampleRateChange,
    Assertion,
    BufferSizeChange,
    PerformanceWarning,
    BurstLeft,
    BurstRight,
    ClickLeft,
    ClickRight,
    AudioThreadWasLocked,
    Discontinuity,
    PriorityInversion,
    SampleLoadingError,
    StreamingFailure,
    SoftBypassFailure,
    numFailureTypes
};

const char* getLocationName (LogLocation) noexcept;
const char* getFailureTypeName (FailureType) noexcept;

/** The share of a block's duration that the location may take without a warning. */
double getAllowedShare (LogLocation) noexcept;

class Processor;

/** What the debug logger queues. It is only turned into text on the message thread. */
struct LogEntry
{
    /** In the order in which a flush writes them. */
    enum class Kind
    {
        PerformanceWarning,
        Failure,
        StringMessage,
        AudioSettingChange,
        ParameterChange
    };

    juce::String toString() const;
    bool wantsStackTrace() const noexcept { return kind == Kind::Failure && failure == FailureType::PriorityInversion; }

    Kind kind = Kind::StringMessage;
    FailureType failure = FailureType::Empty;
    LogLocation location = LogLocation::Empty;
    juce::String processorId = {}, label = {};

    /** Whose entry it is. The flush writes its id, if it still exists then. */
    juce::WeakReference<Processor> processor = {};

    /** A message's text, a parameter's value, a setting's new value, or a failure's additional one. */
    juce::var value = {};
    double oldValue = 0.0;

    /** For a performance warning: the limit as a share of the block's duration, and the others in percent of it. */
    double limit = 0.0, average = 0.0, peak = 0.0;
    int voiceAmount = 0;

    int callbackIndex = 0;
    double timestamp = 0.0;
};
} // namespace vexa
