#pragma once

#include "scripting/content/components/ComplexDataScriptComponent.h"

namespace vexa
{
class ModulatorSampler;

/** Shows an audio file with its range and a playback position. */
class ScriptAudioWaveform final : public ComplexDataScriptComponent
{
public:
    static constexpr auto typeName = "ScriptAudioWaveform";

    enum Properties
    {
        itemColour3 = ScriptComponent::numProperties,
        opaque,
        showLines,
        showFileName,
        sampleIndex,
        enableRange,
        loadWithLeftClick
    };

    ScriptAudioWaveform (Content&, const juce::ValueTree& node);
    ~ScriptAudioWaveform() override { stopListening(); }

    juce::Identifier getObjectName() const override { return typeName; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;

    juce::Range<int> getCurrentRange() const;

    /** The connected module when it is a sampler, whose sounds the display then follows; null otherwise. */
    ModulatorSampler* getSampler() const;
    void setDefaultFolder (const juce::var& fileObject);

    /** From 0 to 1 within the range. */
    void setPlaybackPosition (double);

    /** Unloads the file. */
    void restoreDefaultValue() override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptAudioWaveform)
};
} // namespace vexa
