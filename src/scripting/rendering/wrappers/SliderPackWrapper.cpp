/*
 * Shows a script's slider pack and keeps its look, slider widths and value range in step with the
 * script's properties. The shared base handles each property first, and this class then adds what
 * is particular to a pack. The range goes to the data behind the control rather than to the
 * control, and only while no module is connected.
 */
#include "scripting/content/components/ScriptSliderPack.h"
#include "scripting/rendering/wrappers/ComplexDataWrapper.h"
#include "ui/widgets/editors/SliderPack.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class SliderPackWrapper final : public ComplexDataWrapper<ScriptSliderPack, SliderPack>
{
public:
    SliderPackWrapper (ScriptContentComponent& parent, ScriptComponent& component) : ComplexDataWrapper (parent, component) {}

private:
    // The widths are applied here as well, so that they are in place from the start without
    // waiting for a value to arrive.
    void initialise() override
    {
        ComplexDataWrapper::initialise();
        this->template offerLookAndFeel<SliderPack::LookAndFeelMethods> (static_cast<ComplexDataUIBase::EditorBase&> (control));
        applyValue ({});
    }

    // The value passed in is ignored: the call only prompts a fresh read of the widths from the
    // model.
    void applyValue (const juce::var&) override { control.setSliderWidths (model.getWidthArray()); }

    void applyProperty (int index, const juce::var& value) override
    {
        using Pack = ScriptSliderPack;

        ComplexDataWrapper::applyProperty (index, value);

        switch (index)
        {
            case Pack::bgColour: return control.setColour (juce::Slider::backgroundColourId, getColour (index));
            case Pack::itemColour: return control.setColour (juce::Slider::thumbColourId, getColour (index));
            case Pack::itemColour2: return control.setColour (juce::Slider::textBoxOutlineColourId, getColour (index));
            case Pack::textColour: return control.setColour (juce::Slider::trackColourId, getColour (index));
            case Pack::flashActive: return control.setFlashActive (value);
            case Pack::showValueOverlay: return control.setShowValueOverlay (value);
            case Pack::mouseUpCallback: return control.setCallbackOnMouseUp (value);
            case Pack::stepSequencerMode: return control.setStepSequencerMode (value);
            case Pack::min:
            case Pack::max:
            case Pack::stepSize: return applyRange();
            default: return;
        }
    }

    /** A module's data keeps its own range. */
    void applyRange()
    {
        auto* data = control.getData();

        if (data == nullptr || model.getConnectedProcessor() != nullptr)
            return;

        const double min = getProperty (ScriptSliderPack::min), max = getProperty (ScriptSliderPack::max);
        // A maximum below the minimum is raised to it, so 5 and 2 give the range 5 to 5, never an
        // inverted one. The control is updated after the data, whose range it has to follow.
        data->setRange (min, std::max (min, max), getProperty (ScriptSliderPack::stepSize));
        control.updateSliderRange();
    }
};
} // namespace

WrapperPtr makeSliderPackWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<SliderPackWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
