#include "frontend/ScriptedControlAudioParameter.h"

#include "core/controller/KillStateHandler.h"
#include "core/services/presets/UserPresetHandler.h"
#include "frontend/StateRestorer.h"
#include "scripting/content/components/ScriptButton.h"
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/content/components/ScriptPanel.h"
#include "scripting/content/components/ScriptSlider.h"

namespace vexa
{
namespace
{
using Control = ScriptedControlAudioParameter::Control;
using Kind = ScriptedControlAudioParameter::Kind;

constexpr double minPanelStepSize = 0.001;
const juce::Identifier valueId ("value");

juce::NormalisableRange<double> makeRange (const Control& control)
{
    // A combo box with one item has no width of range, and JUCE would divide by it.
    juce::NormalisableRange<double> range (control.min, control.max > control.min ? control.max : control.min + 1.0);

    switch (control.kind)
    {
        case Kind::Slider:
            range.interval = std::max (0.0, control.stepSize);

            if (control.middlePosition > control.min && control.middlePosition < control.max)
                range.setSkewForCentre (control.middlePosition);

            break;

        case Kind::Button:
        case Kind::ComboBox: range.interval = 1.0; break;
        case Kind::Panel: range.interval = std::max (minPanelStepSize, control.stepSize); break;
        case Kind::Other: break;
    }

    return range;
}

Kind getKind (const ScriptComponent& component)
{
    constexpr std::pair<const char*, Kind> kinds[] { { ScriptSlider::typeName, Kind::Slider },
                                                     { ScriptButton::typeName, Kind::Button },
                                                     { ScriptComboBox::typeName, Kind::ComboBox },
                                                     { ScriptPanel::typeName, Kind::Panel } };

    for (const auto& [type, kind] : kinds)
        if (component.getObjectName() == juce::StringRef (type))
            return kind;

    return Kind::Other;
}
} // namespace

Control ScriptedControlAudioParameter::describe (const ScriptComponent& component)
{
    const auto get = [&] (const char* property) { return component.getScriptObjectProperty (juce::Identifier (property)); };
    const auto* comboBox = dynamic_cast<const ScriptComboBox*> (&component);

    return { .id = component.getName(),
             .kind = getKind (component),
             .pluginParameterName = get ("pluginParameterName"),
             .suffix = get ("suffix"),
             .min = get ("min"),
             .max = get ("max"),
             .stepSize = get ("stepSize"),
             .middlePosition = get ("middlePosition"),
             .items = comboBox != nullptr ? comboBox->getItemList() : juce::StringArray(),
             .isMetaParameter = get ("isMetaParameter"),
             .radioGroup = get ("radioGroup") };
}

ScriptedControlAudioParameter::ScriptedControlAudioParameter (const Control& source, Processor& scriptProcessor, int attributeIndex,
                                                              const StateRestorer* stateRestorer, RestoredValues* restoredValues,
                                                              size_t slotIndex)
    : AudioProcessorParameterWithID (
        source.id.toString(), source.pluginParameterName.isEmpty() ? source.id.toString() : source.pluginParameterName,
        juce::AudioProcessorParameterWithIDAttributes().withLabel (source.kind == Kind::Slider ? source.suffix : juce::String())),
      control (source),
      range (makeRange (source)),
      controller (*scriptProcessor.getMainController()),
      processor (&scriptProcessor),
      attribute (attributeIndex),
      restorer (restoredValues != nullptr ? stateRestorer : nullptr),
      restored (restoredValues),
      slot (slotIndex)
{
}

ScriptedControlAudioParameter::~ScriptedControlAudioParameter() { cancelPendingUpdate(); }

float ScriptedControlAudioParameter::toNormalised (double value) const noexcept
{
    return std::isnan (value) ? 0.0f : (float) range.convertTo0to1 (std::clamp (value, range.start, range.end));
}

double ScriptedControlAudioParameter::toControlValue (float normalisedValue) const noexcept
{
    const auto value = range.snapToLegalValue (range.convertFrom0to1 (std::clamp ((double) normalisedValue, 0.0, 1.0)));
    return std::min (value, std::max (control.min, control.max));
}

//==============================================================================
void ScriptedControlAudioParameter::sendValueToHost (float value)
{
    const MainController::ScopedHostEchoDisabler withoutEcho (controller);

    // The control has this value already, so the write that comes with the notification is to change nothing.
    wasWritten = true;

    beginChangeGesture();
    setValueNotifyingHost (toNormalised (value));
    endChangeGesture();
}

void ScriptedControlAudioParameter::queueValueForHost (float value)
{
    // A host takes gestures from its message thread, and two threads that told it at once would interleave theirs.
    if (controller.shouldDeferParameterUpdates() || controller.getKillStateHandler().getCurrentThread() == TargetThread::AudioThread
        || ! juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingValue = value;
        return triggerAsyncUpdate();
    }

    // An older value still waiting would reach the host after this one, and take its place there.
    cancelPendingUpdate();
    sendValueToHost (value);
}

juce::ValueTree ScriptedControlAudioParameter::findSavedControl (const juce::ValueTree& controls) const
{
    static const juce::Identifier processorId ("Processor"), id ("id");
    const auto* target = processor.get();
    return target != nullptr ? controls.getChildWithProperty (processorId, target->getId()).getChildWithProperty (id, control.id.toString())
                             : juce::ValueTree();
}

void ScriptedControlAudioParameter::writeValueSetDuringRestore (juce::ValueTree& controls) const
{
    if (auto saved = findSavedControl (controls); saved.isValid())
        saved.setProperty (valueId, (double) (float) toControlValue (restored->set[slot]), nullptr); // as the attribute holds it
}

void ScriptedControlAudioParameter::takeValueSetDuringRestore (std::uint64_t restore)
{
    if (restored == nullptr || restore == 0)
        return;

    if (restored->toTake[slot].compare_exchange_strong (restore, 0))
        setControlValue (restored->set[slot]);
}

float ScriptedControlAudioParameter::getValue() const
{
    if (restorer != nullptr)
    {
        // While a restore waits, what the host set since, or else the restored value. The values that the host set come
        // with the restore, which counts as carried out once the controls have them.
        if (const auto newest = restorer->getNumPosted(); restorer->isPending())
        {
            if (restored->setAfter[slot] == newest)
                return restored->set[slot];

            const auto saved = restored->saved[slot].load();
            return std::isnan (saved) ? getDefaultValue() : toNormalised (saved);
        }
    }

    const auto* target = processor.get();
    return target != nullptr ? toNormalised (target->getAttribute (attribute)) : 0.0f;
}

void ScriptedControlAudioParameter::setValue (float normalisedValue)
{
    if (std::isnan (normalisedValue))
        return;

    // A value set while a restore waits to be carried out would be undone by it, so it is kept, and the restorer hands it
    // over with the restore. It is kept with the hand-over's last pass held back, so that the restorer finds it, or else
    // finds the restore carried out and has the control take it now, after what the restorer handed over.
    if (restorer != nullptr && restorer->isPending())
    {
        const auto onAudioThread = controller.getKillStateHandler().isAudioThread();

        // A value that the processor takes on the audio thread before the block that stamps the restore was sent with
        // a block that the host began as it asked for the restore, or before: the restore comes after it. One that
        // comes in the moment of the hand-over's last pass, or while another thread keeps a value, is left out too, as
        // the audio thread can't wait for either.
        const auto isBeforeTheStamp = [&] { return restorer->getStamp().getLastStamped() < restorer->getNumPosted(); };

        if (onAudioThread && isBeforeTheStamp())
            return;

        const auto keep = onAudioThread ? restorer->tryKeepHandOver() : restorer->keepHandOver();

        if (! keep.owns_lock())
            return;

        if (const auto restore = restorer->getNumPosted(); restorer->isPending())
        {
            if (onAudioThread && isBeforeTheStamp())
                return;

            restored->set[slot] = std::clamp (normalisedValue, 0.0f, 1.0f);
            restored->setAfter[slot] = restore;
            restored->toTake[slot] = restore;
            return;
        }
    }

    setControlValue (normalisedValue);
}

void ScriptedControlAudioParameter::setControlValue (float normalisedValue)
{
    auto* target = processor.get();

    if (target == nullptr)
        return;

    const auto value = (float) toControlValue (normalisedValue);

    // Compared with what the control holds, not with the host's last value: a host that repeats its value after the
    // interface moved the control would be ignored, and the echo of a value sent to the host would call the control again.
    if (wasWritten.exchange (true) && value == target->getAttribute (attribute))
        return;

    const MainController::ScopedHostEchoDisabler withoutEcho (controller);
    target->setAttribute (attribute, value, juce::sendNotificationAsync);
}

float ScriptedControlAudioParameter::getDefaultValue() const
{
    // Looked up by the component's name, which needs no processor.
    if (const auto stored = controller.getUserPresetHandler().getDefaultControlValue (control.id.toString()))
        return toNormalised (*stored);

    const auto* target = processor.get();
    return target != nullptr && control.kind == Kind::Slider ? toNormalised (target->getDefaultValue (attribute)) : 0.0f;
}

//==============================================================================
int ScriptedControlAudioParameter::getNumSteps() const
{
    constexpr auto continuous = std::numeric_limits<int>::max();

    if (control.kind == Kind::Button)
        return 2;

    if (control.kind == Kind::ComboBox)
        return control.items.size();

    // The small addition keeps 0.3 / 0.1 from being cut down to 2.
    return range.interval > 0.0 ? (int) std::min ((range.end - range.start) / range.interval + 1.0e-6, (double) continuous) : continuous;
}

juce::String ScriptedControlAudioParameter::getText (float normalisedValue, int) const
{
    const auto value = range.convertFrom0to1 (normalisedValue > 0.0f ? std::min ((double) normalisedValue, 1.0) : 0.0);

    switch (control.kind)
    {
        case Kind::Slider: return juce::String (value, 1);
        case Kind::Button: return normalisedValue > 0.5f ? "On" : "Off";
        // The item that this value selects: the item at the value's share of the list would name another.
        case Kind::ComboBox: return control.items[std::min (juce::roundToInt (range.snapToLegalValue (value)), control.items.size()) - 1];
        case Kind::Panel: return juce::String ((int) value);
        case Kind::Other: break;
    }

    return {};
}

float ScriptedControlAudioParameter::getValueForText (const juce::String& text) const
{
    switch (control.kind)
    {
        case Kind::Button: return text == "On" ? 1.0f : 0.0f;
        case Kind::ComboBox: return toNormalised (control.items.indexOf (text) + 1);
        case Kind::Slider:
        case Kind::Panel: return toNormalised (text.getDoubleValue());
        case Kind::Other: break;
    }

    return 0.0f;
}

bool ScriptedControlAudioParameter::isMetaParameter() const
{
    return control.isMetaParameter || (control.kind == Kind::Button && control.radioGroup != 0);
}
} // namespace vexa
