#pragma once

#include "core/processors/data/LookupTableProcessor.h"
#include "core/processors/modulators/VoiceStartModulator.h"

namespace vexa
{
/** Gives every note 1 as its value, which in a gain chain at full intensity silences the voice. */
class ConstantModulator final : public VoiceStartModulator
{
public:
    static constexpr auto typeId = "Constant";

    ConstantModulator (MainController* controller, const juce::String& id, int numVoices, Mode mode)
        : VoiceStartModulator (controller, id, numVoices, mode)
    {
    }

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "creates a constant modulation signal (1.0)."; }
    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}

    /** 0 in a gain chain, so that the voice's gain is 1 minus the intensity; 1 elsewhere, so that it adds the intensity. */
    float calculateVoiceStartValue (const VexaEvent&) override { return getMode() == Mode::GainMode ? 0.0f : 1.0f; }
};

/** The note's velocity, from 0 to 1. */
class VelocityModulator final : public VoiceStartModulator
{
public:
    static constexpr auto typeId = "Velocity";

    VelocityModulator (MainController* controller, const juce::String& id, int numVoices, Mode mode)
        : VoiceStartModulator (controller, id, numVoices, mode)
    {
    }

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a modulation value based on the velocity."; }
    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}

    float calculateVoiceStartValue (const VexaEvent& event) override { return std::clamp ((float) event.getVelocity() / 127.0f, 0.0f, 1.0f); }
};

/** A random value for each note, which a table may shape. */
class RandomModulator final : public VoiceStartModulator, public LookupTableProcessor
{
public:
    static constexpr auto typeId = "Random";

    enum Parameters
    {
        UseTable = 0,
        numParameters
    };

    RandomModulator (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a random modulation value at voice start."; }
    float getAttribute (int index) const override { return index == UseTable ? (useTable ? 1.0f : 0.0f) : -1.0f; }
    void setInternalAttribute (int index, float value) override;

    float calculateVoiceStartValue (const VexaEvent&) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    juce::Random random;
    std::atomic<bool> useTable { false };
};

/** The note number through a table, which by default rises from 0 for note 0 to 1 for note 127. */
class KeyModulator final : public VoiceStartModulator, public LookupTableProcessor
{
public:
    static constexpr auto typeId = "KeyNumber";

    KeyModulator (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a modulation value based on the note-number."; }
    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}

    float calculateVoiceStartValue (const VexaEvent&) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;
};

/** A value for each of the 128 note numbers, edited as a slider pack. */
class ArrayModulator final : public VoiceStartModulator, public SliderPackProcessor
{
public:
    static constexpr auto typeId = "ArrayModulator";
    static constexpr int numNotes = 128;

    ArrayModulator (MainController*, const juce::String& id, int numVoices, Mode);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "Creates a modulation value from an array of values for each note number."; }
    float getAttribute (int) const override { return 0.0f; }
    void setInternalAttribute (int, float) override {}

    float calculateVoiceStartValue (const VexaEvent&) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;
};
} // namespace vexa
