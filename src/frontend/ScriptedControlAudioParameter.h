#pragma once

#include "core/processors/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
class ScriptComponent;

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

    ScriptedControlAudioParameter (const Control&, Processor& scriptProcessor, int attributeIndex);
    ~ScriptedControlAudioParameter() override;

    const juce::Identifier& getControlId() const noexcept { return control.id; }

    /** Tells the host a value of the control's own range, inside a gesture. */
    void sendValueToHost (float value);

    /** The same from any thread. On the message thread the host is told at once, unless it must not be called now; then,
        and from any other thread, it gets the latest value from the message thread. */
    void queueValueForHost (float value);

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

    const Control control;
    const juce::NormalisableRange<double> range;
    MainController& controller;
    const juce::WeakReference<Processor> processor;
    const int attribute;
    std::atomic<float> pendingValue { 0.0f };
    std::atomic<bool> wasWritten { false };
};
} // namespace vexa
