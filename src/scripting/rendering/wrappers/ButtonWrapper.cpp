/*
 * Wraps a toggle button that is bound to a processor attribute. The base class handles binding,
 * value and shared properties, and this class adds the button's own ones, such as radio group,
 * momentary mode and filmstrip. A popup layout is taken from the model once, at construction.
 */
#include "scripting/content/components/ScriptButton.h"
#include "scripting/rendering/wrappers/AttributeWrapper.h"
#include "ui/controls/VxToggleButton.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class ButtonWrapper final : public AttributeWrapper<ScriptButton, VxToggleButton>
{
public:
    ButtonWrapper (ScriptContentComponent& parent, ScriptComponent& component, int index) : AttributeWrapper (parent, component, index)
    {
        // Data that is not an object means that no popup was defined, and the button is left
        // without a layout.
        if (const auto popup = model.getPopupData(); popup.isObject())
            control.setPopupLayout (popup, model.getPopupPosition());
    }

private:
    void applyProperty (int index, const juce::var& value) override
    {
        // The base goes first and ignores indexes it does not know, so both switches can see each
        // property.
        AttributeWrapper::applyProperty (index, value);

        switch (index)
        {
            case ScriptButton::text: return control.setButtonText (value);
            case ScriptButton::saveInPreset: return control.setMidiLearnEnabled (value);
            case ScriptButton::radioGroup: return control.setRadioGroupId (value);
            case ScriptButton::isMomentary: return control.setIsMomentary (value);
            case ScriptButton::setValueOnClick: return control.setTriggeredOnMouseDown (value);
            // The direction of the frames alone is read by the next image, count or scale.
            case ScriptButton::filmstripImage:
            case ScriptButton::numStrips:
            // The result is not needed: without a valid image the button keeps its present look.
            case ScriptButton::scaleFactor: applyFilmstrip(); return;
            default: return;
        }
    }
};
} // namespace

WrapperPtr makeButtonWrapper (ScriptContentComponent& view, ScriptComponent& component, int index)
{
    return std::make_unique<ButtonWrapper> (view, component, index);
}
} // namespace vexa::ScriptCreatedComponentWrappers
