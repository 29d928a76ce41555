/*
 * Connects a slider pack component with the SliderPackData it shows. Property changes and script
 * calls write to that data; content changes come back through onComplexDataEvent(), which stores
 * the slider's index as the component's value and calls the control callback. So getValue()
 * returns the slider values, while the stored value may be just an index. The data can be absent,
 * and each access tests for that.
 */
#include "scripting/content/components/ScriptSliderPack.h"

#include "data/SliderPackData.h"
#include "scripting/content/ControlUndo.h"
#include "scripting/content/ProcessorWithScriptingContent.h"

namespace vexa
{
namespace
{
// Turns a buffer, an array or a single number into slider values. With four sliders, the array
// [0.1, 0.2] gives two values, while the number 0.5 gives four times 0.5. Longer sources are cut
// at the number of sliders.
juce::Array<float> toSliderValues (const juce::var& source, int numSliders)
{
    juce::Array<float> values;

    if (const auto* buffer = VariantBuffer::fromVar (source))
        values.addArray (buffer->getSamples().data(), std::min (buffer->size(), numSliders));
    else
        for (int i = 0; i < (source.isArray() ? std::min (source.size(), numSliders) : numSliders); ++i)
            values.add (ScriptComponent::toNormalFloat (source.isArray() ? source[i] : source));

    return values;
}

/** What setAllValuesWithUndo() hands to the undo manager from a thread that may not use the data's own. */
class ValuesChange final : public juce::UndoableAction
{
public:
    // Both states are stored in full, so undo does not depend on what happened to the data in
    // between.
    ValuesChange (SliderPackData& pack, juce::Array<float> oldValues, juce::Array<float> newValues)
        : data (&pack), before (std::move (oldValues)), after (std::move (newValues))
    {
    }

    bool perform() override { return apply (after); }
    bool undo() override { return apply (before); }

private:
    bool apply (const juce::Array<float>& values) const
    {
        if (data != nullptr)
            data->setFromFloatArray (values, juce::sendNotificationAsync);

        // False tells the undo manager that the step could not be carried out because the data is
        // gone.
        return data != nullptr;
    }

    // Weak, since the undo history may outlive the data.
    const juce::WeakReference<SliderPackData> data;
    const juce::Array<float> before, after;
};
} // namespace

ScriptSliderPack::ScriptSliderPack (Content& parent, const juce::ValueTree& node)
    : ComplexDataScriptComponent (parent, node, DataType::SliderPack, SliderPackIndex)
{
    addProperties ({ { "sliderAmount", 16 },
                     { "stepSize", 0.01 },
                     { "flashActive", true },
                     { "showValueOverlay", true },
                     { "SliderPackIndex", 0 },
                     { "mouseUpCallback", false },
                     { "stepSequencerMode", false } });

    setDefaults ({ { width, 200 },
                   { height, 100 },
                   { defaultValue, 1.0 },
                   { bgColour, 0 },
                   { itemColour, 0x77ffffff },
                   { itemColour2, 0x77ffffff },
                   { textColour, 0x33ffffff } });

    using Pack = ScriptSliderPack;
    addMethod<&Pack::setSliderAtIndex> ("setSliderAtIndex");
    addMethod<&Pack::getSliderValueAt> ("getSliderValueAt");
    addMethod<&Pack::setAllValues> ("setAllValues");
    addMethod<&Pack::setAllValuesWithUndo> ("setAllValuesWithUndo");
    addMethod<&Pack::getNumSliders> ("getNumSliders");
    addMethod<&Pack::setWidthArray> ("setWidthArray");
    // Scripts get the same result from getDataAsBuffer as from getValue().
    addMethod<&Pack::getValue> ("getDataAsBuffer");
    addMethod ("setAllValueChangeCausesCallback", [] (Pack& pack, bool shouldCause) { pack.allValueChangeCausesCallback = shouldCause; });

    addMethod ("setUsePreallocatedLength",
               [] (Pack& pack, int length)
               {
                   // Checked first, so the length is tested even when there is no data to receive
                   // it.
                   checkArraySize (length);

                   if (const auto data = pack.getUsedDataAs<SliderPackData>())
                       data->setPreallocatedLength (length);
               });

    // Comes last, when the properties and their defaults are in place.
    refreshUsedData();
}

juce::StringArray ScriptSliderPack::getOptionsFor (const juce::Identifier& id) const
{
    return getPropertyIndex (id) == stepSize ? juce::StringArray { "0.01", "0.1", "1.0" } : ComplexDataScriptComponent::getOptionsFor (id);
}

void ScriptSliderPack::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // This property is neither applied to the data nor passed to the base class.
    if (index == parameterId)
        return;

    if (const auto data = getUsedDataAs<SliderPackData>())
    {
        // setRange() takes all three values, so a change of one property needs the current state
        // of the other two.
        const auto low = data->getRange().getStart(), high = data->getRange().getEnd(), step = data->getStepSize();

        // The data of another module keeps the range that module gave it, as its display does; the pack's own data and
        // its own module's take the pack's.
        const auto setsRange = ! showsAnotherModulesData();

        switch (index)
        {
            case sliderAmount: data->setNumSliders (std::min ((int) newValue, maxScriptArraySize)); break;
            case defaultValue: data->setDefaultValue (newValue); break;
            // A minimum above the maximum takes the maximum along: 0 to 1 with a minimum of 2
            // becomes 2 to 2, and a maximum of 5 then makes it 2 to 5.
            case min:
                if (setsRange)
                    data->setRange (newValue, std::max (high, (double) newValue), step);
                break;
            // A maximum below the minimum is raised to it, so the range can become empty but never
            // reversed.
            case max:
                if (setsRange)
                    data->setRange (low, std::max (low, (double) newValue), step);
                break;
            case stepSize:
                if (setsRange)
                    data->setRange (low, high, newValue);
                break;
            case flashActive: data->setFlashActive (newValue); break;
            case showValueOverlay: data->setShowValueOverlay (newValue); break;
            default: break;
        }
    }

    // The property is stored even when the data keeps its own range, so the two may differ for
    // another module's data.
    ComplexDataScriptComponent::applyProperty (index, newValue, notification);
}

bool ScriptSliderPack::showsAnotherModulesData() const
{
    const auto* connected = getConnectedProcessor();
    // Without an owner there is no own module to compare with, so any connected processor counts
    // as another one.
    return connected != nullptr && (getOwner() == nullptr || connected != &getOwner()->asProcessor());
}

//==============================================================================
juce::var ScriptSliderPack::getValue() const
{
    const auto data = getUsedDataAs<SliderPackData>();
    return data != nullptr ? data->getDataArray() : juce::var::undefined();
}

void ScriptSliderPack::setValue (const juce::var& newValue)
{
    // A single number is not spread over the sliders here, unlike in setAllValues(); it only
    // becomes the component's value.
    const auto hasSliders = newValue.isArray() || VariantBuffer::fromVar (newValue) != nullptr;

    if (const auto data = getUsedDataAs<SliderPackData>(); data != nullptr && hasSliders)
        data->setFromVar (newValue);

    // The value itself, so that linked packs take the same sliders.
    ComplexDataScriptComponent::setValue (newValue);
}

void ScriptSliderPack::changed()
{
    if (auto* owner = getOwner())
        owner->controlCallback (this, getCallbackValue());
}

void ScriptSliderPack::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var index)
{
    // Changes of the displayed index are ignored here, which lets the setters refresh the display
    // without causing a callback.
    if (type == ComplexDataUIUpdaterBase::EventType::ContentChange)
    {
        // Stored before the callback, so that a script reacting to it finds the index of the
        // changed slider. A change of all sliders at once carries -1.
        storeValue ((int) index);
        changed();
    }
}

int ScriptSliderPack::getNumSliders() const
{
    const auto data = getUsedDataAs<SliderPackData>();
    return data != nullptr ? data->getNumSliders() : 0;
}

void ScriptSliderPack::setSliderAtIndex (int index, float sliderValue)
{
    if (const auto data = getUsedDataAs<SliderPackData>())
    {
        // Stored before the data changes, so the component's value already names this slider when
        // the change is reported.
        storeValue (index);
        data->setValue (index, sliderValue);

        if (allValueChangeCausesCallback)
            data->getUpdater().sendDisplayIndexMessage ((float) index, juce::sendNotificationAsync, true);
    }
}

float ScriptSliderPack::getSliderValueAt (int index) const
{
    const auto data = getUsedDataAs<SliderPackData>();

    if (data == nullptr)
        return 0.0f;

    // Reading a slider also moves the displayed index to it, although the method is const.
    data->setDisplayedIndex (index);
    return data->getValue (index);
}

void ScriptSliderPack::setAllValues (const juce::var& source)
{
    const auto data = getUsedDataAs<SliderPackData>();

    if (data == nullptr)
        return;

    // Written silently, so that exactly one message follows: a content change, which leads to the
    // control callback, or a display message with -1, which does not.
    data->setFromFloatArray (toSliderValues (source, data->getNumSliders()), juce::dontSendNotification);

    if (allValueChangeCausesCallback)
        data->getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1);
    else
        data->getUpdater().sendDisplayIndexMessage (-1.0f, juce::sendNotificationAsync, true);
}

void ScriptSliderPack::setAllValuesWithUndo (const juce::var& source)
{
    const auto data = getUsedDataAs<SliderPackData>();

    if (data == nullptr)
        return;

    auto values = toSliderValues (source, data->getNumSliders());

    // On the message thread, or if there is no undo manager, the data takes the values directly.
    // Other threads go on to the separate undo step below.
    if (data->getUndoManager() == nullptr || juce::MessageManager::existsAndIsCurrentThread())
        return data->setFromFloatArray (values, juce::sendNotificationAsync, true);

    // The old values have to be copied before perform() applies the new ones, or undo would have
    // nothing to return to.
    juce::Array<float> before;
    data->writeToFloatArray (before);
    ControlUndo::perform (*getMainController(), std::make_unique<ValuesChange> (*data, std::move (before), std::move (values)));
}

void ScriptSliderPack::setWidthArray (const juce::var& edges)
{
    // The array holds edges, not widths: four sliders need five entries, the outer two included.
    if (edges.size() != getNumSliders() + 1)
        reportSoftError ("Width array length must be numSliders + 1");

    // Anything but an array leaves the stored edges as they are and sends no message.
    if (const auto* array = edges.getArray())
    {
        widthArray.set (*array);
        sendChangeMessage();
    }
}

juce::Array<juce::var> ScriptSliderPack::getWidthArray() const
{
    const auto edges = widthArray.get();
    // Empty until a script has set the edges, so callers must be ready for an array without
    // entries.
    return edges.isArray() ? *edges.getArray() : juce::Array<juce::var>();
}
} // namespace vexa
