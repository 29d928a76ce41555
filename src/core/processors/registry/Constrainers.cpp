/*
 * Decides by type id which modules a restricted chain may offer. FactoryType::allowType() asks the
 * constrainer first and then still requires the type to be in its own list.
 */
#include "core/processors/registry/Constrainers.h"

namespace vexa
{
namespace
{
bool isOneOf (const juce::Identifier& type, std::initializer_list<juce::StringRef> ids)
{
    return std::any_of (ids.begin(), ids.end(), [&] (auto id) { return type == id; });
}
} // namespace

bool SynthGroupConstrainer::allowType (const juce::Identifier& type) const
{
    return ! isOneOf (type, { "SynthChain", "GlobalModulatorContainer", "SynthGroup" });
}

bool SynthGroupFXConstrainer::allowType (const juce::Identifier& type) const
{
    // Matches part of the id in either case, so PolyScriptFX and HardcodedPolyphonicFX pass;
    // StereoFX lacks "poly" and has to be named.
    return type.toString().containsIgnoreCase ("poly") || isOneOf (type, { "StereoFX" });
}

bool NoMidiInputConstrainer::allowType (const juce::Identifier& type) const
{
    return ! isOneOf (type, { "HarmonicFilter", "StereoFX", "PolyshapeFX" }) && ! isInFamily (type, ModuleTypes::Family::envelope)
           && ! isInFamily (type, ModuleTypes::Family::voiceStartModulator);
}

bool NoGlobalEnvelopeConstrainer::allowType (const juce::Identifier& type) const { return ! isOneOf (type, { "GlobalEnvelopeModulator" }); }
} // namespace vexa
