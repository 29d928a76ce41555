/*
 * Turns a queued LogEntry into Markdown text and looks up what belongs to its enum values. Two
 * tables, indexed by those values, supply the names and the allowed shares of a block's duration;
 * toString() picks a layout by the entry's kind and takes its location and failure names from
 * them. No state is kept between calls, and a value outside a table gives a fallback text.
 */
#include "core/services/log/LogEntry.h"

namespace vexa
{
namespace
{
// A row without a share keeps 0.0, so getAllowedShare() returns 0 for that location.
struct LocationInfo
{
    const char* name;
    double share = 0.0;
};

LocationInfo getInfo (LogLocation location) noexcept
{
    // Rows are found by position, so they have to follow the order of LogLocation; swapping two
    // would give each the other's name and share.
    static constexpr LocationInfo locations[] {
        { "Empty" },
        { "MainRenderCallback", 0.7 },
        { "SynthChainRendering", 0.5 },
        { "SynthPreVoiceRendering" },
        { "SynthPostVoiceRenderingGainMod" },
        { "SynthPostVoiceRendering" },
        { "SynthRendering", 0.15 },
        { "TimerCallback", 0.04 },
        { "SynthVoiceRendering", 0.2 },
        { "MultiMicSampleRendering", 0.1 },
        { "SampleRendering", 0.1 },
        { "SampleLoaderPreFillVoiceBufferRead" },
        { "SampleLoaderPreFillVoiceBufferWrite" },
        { "SampleLoaderPostFillVoiceBuffer" },
        { "SampleLoaderPostFillVoiceBufferWrapped" },
        { "SampleVoiceBufferFill" },
        { "SampleVoiceBufferFillPost" },
        { "SampleLoaderReadOperation" },
        { "MasterEffectRendering", 0.3 },
        { "ConvolutionRendering", 0.1 },
        { "VoiceEffectRendering", 0.1 },
        { "ScriptFXRendering", 0.15 },
        { "ScriptFXRenderingPost" },
        { "ModulatorChainVoiceRendering", 0.05 },
        { "ModulatorChainTimeVariantRendering", 0.04 },
        { "DspInstanceRendering" },
        { "DspInstanceRenderingPost" },
        { "NoteOnCallback", 0.05 },
        { "NoteOffCallback" },
        { "ScriptMidiEventCallback", 0.04 },
        { "SampleStart", 0.02 },
        { "DeleteOneSample" },
        { "DeleteAllSamples" },
        { "AddOneSample" },
        { "AddMultipleSamples" },
        { "SampleMapLoading" },
        { "SampleMapLoadingFromFile" },
        { "SamplePreloadThread" },
        { "numLocations" },
    };

    // The extra one is the row for numLocations itself. This catches a missing or surplus row, but
    // not two rows in the wrong order.
    static_assert (std::size (locations) == (size_t) LogLocation::numLocations + 1);
    // The cast makes a negative value huge, so this one comparison covers both ends.
    return (size_t) location < std::size (locations) ? locations[(size_t) location] : LocationInfo { "Unknown Location" };
}

juce::String code (const juce::String& text) { return "`" + text + "`"; }

juce::String field (const juce::String& name, const juce::String& text) { return "- " + name + ": **" + text + "**  \n"; }
} // namespace

const char* getLocationName (LogLocation location) noexcept { return getInfo (location).name; }

double getAllowedShare (LogLocation location) noexcept { return getInfo (location).share; }

const char* getFailureTypeName (FailureType type) noexcept
{
    // Looked up by position as well, but without a count check: a new FailureType needs its name
    // at the same place here, or the later names shift.
    static constexpr const char* names[] {
        "Empty",          "SampleRateChange",  "Assertion",          "BufferSizeChange", "PerformanceWarning",
        "BurstLeft",      "BurstRight",        "ClickLeft",          "ClickRight",       "AudioThreadWasLocked",
        "Discontinuity",  "PriorityInversion", "SampleLoadingError", "StreamingFailure", "SoftBypassFailure",
        "numFailureTypes"
    };

    return (size_t) type < std::size (names) ? names[(size_t) type] : "Unknown failure";
}

juce::String LogEntry::toString() const
{
    const juce::String index (callbackIndex);
    // Empty parts drop out together with their colons: the id "Synth1" with an empty label at
    // SampleStart gives "Synth1::SampleStart".
    const auto qualify = [] (const juce::String& name) { return name.isEmpty() ? name : name + "::"; };
    const auto heading = [] (FailureType type) { return "### " + juce::String (getFailureTypeName (type)) + "\n"; };

    const auto timeLine = "- Time: **" + juce::String (timestamp, 2) + "**   / CallbackIndex: **" + index + "**  \n";
    const auto locationLine = "- Location: " + code (qualify (processorId) + qualify (label) + getLocationName (location)) + "  \n";

    switch (kind)
    {
        case Kind::StringMessage: return value.toString() + "(CI: " + code (index) + ")  ";

        case Kind::ParameterChange:
            return "**Parameter Change** ID: " + code (label) + " value: " + code (value.toString()) + "  CI: " + code (index) + "  ";

        case Kind::AudioSettingChange:
            // Old and new values are written for these two types only; another one gets just the
            // heading and the time.
            if (failure != FailureType::SampleRateChange && failure != FailureType::BufferSizeChange)
                return heading (failure) + timeLine;

            return heading (failure) + timeLine + field ("Old", juce::String (oldValue)) + field ("New", juce::String ((double) value))
                   + "\n";

        // The limit is a share and is scaled here, while average and peak are percentages already:
        // a limit of 0.15 is written as 15.0%, an average of 3.456 as 3.46%.
        case Kind::PerformanceWarning:
            return heading (FailureType::PerformanceWarning) + timeLine + locationLine + field ("Voice Amount", juce::String (voiceAmount))
                   + "- Limit: " + code (juce::String (limit * 100.0, 1) + "%") + " Avg: " + code (juce::String (average, 2) + "%")
                   + ", Peak: " + code (juce::String (peak, 1) + "%") + "  ";

        case Kind::Failure: break;
    }

    if (failure == FailureType::Empty)
        return "All OK";

    // A value that was never set converts to 0.0, which leaves the AdditionalInfo line out, as a
    // real zero does.
    const double additional = value;
    return heading (failure) + timeLine + locationLine + (additional != 0.0 ? field ("AdditionalInfo", juce::String (additional, 3)) : "")
           + "\n";
}
} // namespace vexa
