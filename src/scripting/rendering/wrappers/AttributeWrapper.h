/*
 * Connects a control to one processor attribute and passes script properties on to it.
 * Construction creates the control, binds it through setup() and then applies the mouse cursor.
 * After that, values travel between control and processor, and the wrapper only asks the control
 * to refresh. Subclasses extend applyProperty() for their own properties and call applyFilmstrip()
 * if they can draw from an image.
 */
#pragma once

#include "scripting/rendering/wrappers/Wrappers.h"
#include "ui/style/look_and_feel/FilmstripLookAndFeel.h"

namespace vexa::ScriptCreatedComponentWrappers
{
/** For a control that is bound to the script processor's attribute. It sends the user's edits there itself. */
template <typename Model, typename Control>
class AttributeWrapper : public WrapperFor<Model, Control>
{
protected:
    AttributeWrapper (ScriptContentComponent& parent, ScriptComponent& component, int attributeIndex)
        : WrapperFor<Model, Control> (parent, component, std::make_unique<Control> (component.getName().toString()))
    {
        this->control.setup (parent.getProcessor(), attributeIndex, component.getName().toString());
        this->applyMouseCursor();
    }

    /** False keeps the control locked whatever "enabled" says. */
    virtual bool canBeEnabled() const { return true; }

    // Both conditions must hold, so a subclass can veto through canBeEnabled() but cannot unlock a
    // control that the script disabled.
    void applyEnablement (bool isEnabled) override { this->control.setControlEnabled (isEnabled && canBeEnabled()); }
    // The value passed in is ignored, since the control updates itself from what it is bound to.
    void applyValue (const juce::var&) override { this->syncControlValue(); }
    // Sends no notification, so a refresh is not mistaken for an edit by the user.
    void syncControlValue() override { this->control.updateValue (juce::dontSendNotification); }

    void applyProperty (int index, const juce::var& value) override
    {
        auto& target = this->control;

        switch (index)
        {
            case Model::enabled: return applyEnablement (value);
            case Model::tooltip: return target.setTooltip (value);
            case Model::useUndoManager: return target.setUseUndoManager (value);
            case Model::enableMidiLearn: return target.setMidiLearnEnabled (value);
            // The value is refreshed after the ID is set, not before, so the control does not keep
            // what it showed under the previous ID.
            case Model::automationID: target.setCustomAutomationId (value); return this->syncControlValue();
            case Model::bgColour:
            case Model::itemColour:
            case Model::itemColour2:
            case Model::textColour: return this->applyBoxColours();
            default: return;
        }
    }

    /** For the types that have these four properties. False if there is no image. */
    bool applyFilmstrip()
    {
        // An invalid image leaves the current look-and-feel installed.
        const auto image = this->model.getFilmstripImage();

        if (! image.isValid())
            return false;

        // Built anew on each call from all the strip properties, so a change to one of them also
        // picks up the current state of the others.
        auto lookAndFeel = std::make_unique<FilmstripLookAndFeel>();
        lookAndFeel->setFilmstripImage (image, this->getProperty (Model::numStrips), this->getProperty (Model::isVertical));
        lookAndFeel->setScaleFactor (this->getProperty (Model::scaleFactor));
        this->setOwnLookAndFeel (std::move (lookAndFeel));
        return true;
    }
};
} // namespace vexa::ScriptCreatedComponentWrappers
