/*
 * Holds the ids and display names of the module types in one constant table per family, and
 * searches them. getTypes() picks a table by the value of the enum, isInFamily() searches that one
 * table, and find() goes through the tables in the order of Family. The spans and pointers refer
 * to constant data, so they stay valid for the whole run.
 */
#include "core/processors/registry/ModuleTypes.h"

namespace vexa::ModuleTypes
{
namespace
{
// SynthGroupConstrainer refuses three of these by the text of their ids, so a changed id would
// slip past it without an error.
constexpr Type soundGenerators[] {
    { "StreamingSampler", "Sampler" },
    { "SineSynth", "Sine Wave Generator" },
    { "SynthChain", "Container" },
    { "GlobalModulatorContainer", "Global Modulator Container" },
    { "WaveSynth", "Waveform Generator" },
    { "Noise", "Noise Generator" },
    { "WavetableSynth", "Wavetable Synthesiser" },
    { "AudioLooper", "Audio Loop Player" },
    { "SynthGroup", "Synthesiser Group" },
    { "ScriptSynth", "Nodalis Synthesiser" },
    { "MacroModulationSource", "Macro Modulation Source" },
    { "SendContainer", "Send Container" },
    { "SilentSynth", "Silent Synth" },
};

// A factory that joins several families numbers them in one go, so a row added here also moves the
// types behind it: in ModulatorChainFactoryType the LFO has index 8, after these eight rows.
constexpr Type voiceStartModulators[] {
    { "Constant", "Constant" },
    { "Velocity", "Velocity Modulator" },
    { "KeyNumber", "Notenumber Modulator" },
    { "Random", "Random Modulator" },
    { "GlobalVoiceStartModulator", "Global Voice Start Modulator" },
    { "GlobalStaticTimeVariantModulator", "Global Static Time Variant Modulator" },
    { "ArrayModulator", "Array Modulator" },
    { "ScriptVoiceStartModulator", "Script Voice Start Modulator" },
};

constexpr Type timeVariantModulators[] {
    { "LFO", "LFO Modulator" },
    { "MidiController", "Midi Controller" },
    { "PitchWheel", "Pitch Wheel Modulator" },
    { "MacroModulator", "Macro Control Modulator" },
    { "GlobalTimeVariantModulator", "Global Time Variant Modulator" },
    { "ScriptTimeVariantModulator", "Script Time Variant Modulator" },
    { "Hardcoded Timevariant Modulator", "HardcodedTimeVariantModulator" },
};

// ModulatorSynth::createDefaultEnvelope() asks for SimpleEnvelope by its id.
constexpr Type envelopes[] {
    { "SimpleEnvelope", "Simple Envelope" },
    { "AHDSR", "AHDSR Envelope" },
    { "TableEnvelope", "Table Envelope" },
    { "ScriptEnvelopeModulator", "Script Envelope Modulator" },
    { "MPEModulator", "MPE Modulator" },
    { "NodalisVoiceKiller", "Nodalis Voice Killer" },
    { "GlobalEnvelopeModulator", "Global Envelope Modulator" },
};

// The wording of an id matters here: SynthGroupFXConstrainer lets in whatever contains "poly", so
// the id decides whether an effect is offered inside a group.
constexpr Type effects[] {
    { "PolyphonicFilter", "Filter" },
    { "HarmonicFilter", "Harmonic Filter" },
    { "HarmonicFilterMono", "Harmonic Filter Monophonic" },
    { "CurveEq", "Parametriq EQ" },
    { "StereoFX", "Stereo FX" },
    { "SimpleReverb", "Simple Reverb" },
    { "SimpleGain", "Simple Gain" },
    { "Convolution", "Convolution Reverb" },
    { "Delay", "Delay" },
    { "Chorus", "Chorus" },
    { "PhaseFX", "Phase FX" },
    { "RouteFX", "Routing Matrix" },
    { "SendFX", "Send Effect" },
    { "Saturator", "Saturator" },
    { "ScriptFX", "Script FX" },
    { "PolyScriptFX", "Polyphonic Script FX" },
    { "SlotFX", "Effect Slot" },
    { "EmptyFX", "Empty" },
    { "Dynamics", "Dynamics" },
    { "Analyser", "Analyser" },
    { "ShapeFX", "Shape FX" },
    { "PolyshapeFX", "Polyshape FX" },
    { "Hardcoded Master FX", "HardcodedMasterFX" },
    { "HardcodedPolyphonicFX", "Hardcoded Polyphonic FX" },
    { "MidiMetronome", "MidiMetronome" },
};

// The menu shows these in the order of the rows, not sorted by name.
constexpr Type midiProcessors[] {
    { "ScriptProcessor", "Script Processor" },
    { "Transposer", "Transposer" },
    { "MidiPlayer", "MIDI Player" },
    { "ChokeGroupProcessor", "Choke Group Processor" },
};

// These follow the four MIDI processors in MidiProcessorFactoryType, so LegatoWithRetrigger has
// index 4 there.
constexpr Type hardcodedScripts[] {
    { "LegatoWithRetrigger", "Legato with Retrigger" },
    { "CCSwapper", "CC Swapper" },
    { "ReleaseTrigger", "Release Trigger" },
    { "CC2Note", "MIDI CC to Note Generator" },
    { "ChannelFilter", "MIDI Channel Filter" },
    { "ChannelSetter", "MIDI Channel Setter" },
    { "MidiMuter", "MidiMuter" },
    { "Arpeggiator", "Arpeggiator" },
};

/** In the order of Family. */
constexpr std::span<const Type> families[] { soundGenerators, voiceStartModulators, timeVariantModulators, envelopes,
                                             effects,         midiProcessors,       hardcodedScripts };

const Type* findIn (std::span<const Type> types, const juce::Identifier& id) noexcept
{
    // Compares the text of the ids, with upper and lower case distinct. The result points into the
    // table itself, so nobody has to free it.
    for (const auto& type : types)
        if (id == juce::StringRef (type.id))
            return &type;

    return nullptr;
}
} // namespace

// There is no range check, so the value has to be one of the enumerators, and a new one needs its
// table at the same position in families.
std::span<const Type> getTypes (Family family) noexcept { return families[(size_t) family]; }

bool isInFamily (const juce::Identifier& type, Family family) noexcept { return findIn (getTypes (family), type) != nullptr; }

const Type* find (const juce::Identifier& type) noexcept
{
    // The first match wins, so an id should occur in one family only.
    for (const auto family : families)
        if (auto* found = findIn (family, type))
            return found;

    return nullptr;
}

juce::String getDisplayName (const juce::Identifier& type)
{
    auto* found = find (type);
    return found != nullptr ? found->displayName : type.toString();
}
} // namespace vexa::ModuleTypes
