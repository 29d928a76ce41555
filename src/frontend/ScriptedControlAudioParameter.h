#pragma once

#include "core/processors/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
class ScriptComponent;
class StateRestorer;

/** What the host parameters read while a restore waits to be carried out, each at its slot, side by side, so that the
    host's call writes them without touching the parameters.

    A value that the host sets while a restore waits is marked with the number of that restore (StateRestorer's count of
    those posted), so that it comes after that one and no other: a later restore, which the host asked for after it,
    takes its place, and an earlier one that is carried out meanwhile leaves it alone. The restorer hands it over before
    the restore counts as carried out. */
struct RestoredValues
{
    explicit RestoredValues (size_t numSlots) : saved (numSlots), set (numSlots), setAfter (numSlots), toTake (numSlots), scanned (numSlots)
    {
    }

    std::vector<std::atomic<float>> saved;            // the restored state's control value; NaN where it holds none
    std::vector<std::atomic<float>> set;              // what the host set since, normalised
    std::vector<std::atomic<std::uint64_t>> setAfter; // the restore that it was set after; 0 for none
    std::vector<std::atomic<std::uint64_t>> toTake;   // the same, until the control has taken the value
    std::vector<float> scanned;                       // the host's call's own, while it reads a state's values before it takes them
};

/** One control of the scripted interface as a host parameter. It stores no value: that is the script processor's attribute. */
class ScriptedControlAudioParameter final : public juce::AudioProcessorParameterWithID, private juce::AsyncUpdater
{
public:
    enum class Kind
    {
        Slider,
        Button,
        ComboBox,
        Panel,
        Other
    };

    /** What the control's properties were when the parameter was made. */
    struct Control
    {
        juce::Identifier id;
        Kind kind = Kind::Other;
        juce::String pluginParameterName {}, suffix {};
        double min = 0.0, max = 1.0, stepSize = 0.0, middlePosition = -1.0;
        juce::StringArray items {};
        bool isMetaParameter = false;
        int radioGroup = 0;
    };

    static Control describe (const ScriptComponent&);

    /** With a restorer, it reads as the state that the host restored while the restorer has yet to carry it out, from
        its slot of the restored values. */
    ScriptedControlAudioParameter (const Control&, Processor& scriptProcessor, int attributeIndex, const StateRestorer* = nullptr,
                                   RestoredValues* = nullptr, size_t slot = 0);
    ~ScriptedControlAudioParameter() override;

    const juce::Identifier& getControlId() const noexcept { return control.id; }

    /** Tells the host a value of the control's own range, inside a gesture. */
    void sendValueToHost (float value);

    /** The same from any thread. On the message thread the host is told at once, unless it must not be called now; then,
        and from any other thread, it gets the latest value from the message thread. */
    void queueValueForHost (float value);

    /** The restorer's hand-over, once that restore is carried out: a value that the host set while it waited comes after it. */
    void takeValueSetDuringRestore (std::uint64_t restore);

    /** While that restore waits: a value that the host set meanwhile, into the controls tree of the state that it restored. */
    void writeValueSetDuringRestore (juce::ValueTree& controls) const;
    bool wasSetWhileRestoring (std::uint64_t restore) const noexcept { return restored != nullptr && restored->setAfter[slot] == restore; }

    float getValue() const override;
    void setValue (float normalisedValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String&) const override;
    bool isMetaParameter() const override;

private:
    void handleAsyncUpdate() override { sendValueToHost (pendingValue); }

    float toNormalised (double value) const noexcept;
    double toControlValue (float normalisedValue) const noexcept;
    void setControlValue (float normalisedValue);
    juce::ValueTree findSavedControl (const juce::ValueTree& controls) const;

    const Control control;
    const juce::NormalisableRange<double> range;
    MainController& controller;
    const juce::WeakReference<Processor> processor;
    const int attribute;
    const StateRestorer* const restorer;
    RestoredValues* const restored;
    const size_t slot;
    std::atomic<float> pendingValue { 0.0f };
    std::atomic<bool> wasWritten { false };
};
} // namespace vexa
