/*
 * Provides an image from the pool, blended if a mode asks for it, and a placeholder when there is
 * none. A new file name runs loadImage(), which ends in updateShownImage(); a new blend mode runs
 * only the latter, which starts again from the unblended original. The result is kept, so blending
 * is done on a change and not on each getImage().
 */
#include "scripting/content/components/ScriptImage.h"

#include "ui/style/MissingImage.h"
#include "ui/widgets/images/ImageEffects.h"

namespace vexa
{
ScriptImage::ScriptImage (Content& parent, const juce::ValueTree& node) : ScriptComponent (parent, node)
{
    addProperties ({ { "alpha", 1.0 },
                     { "fileName", "" },
                     { "offset", 0 },
                     { "scale", 1.0 },
                     { "blendMode", "Normal" },
                     { "allowCallbacks", false },
                     { "popupMenuItems", "" },
                     { "popupOnRightClick", true } });

    setDefaults ({ { width, 50 }, { height, 50 }, { saveInPreset, false } });
    setPriorityProperties ({ fileName });
    setHidden ({ bgColour, itemColour, itemColour2, max, min, defaultValue, textColour, macroControl, automationID, linkedTo });

    // Scripts pass a second argument, which has no effect.
    addMethod ("setImageFile", [] (ScriptImage& self, const juce::String& reference, bool /*unused*/) { self.setImageFile (reference); });
    addMethod<&ScriptImage::setAlpha> ("setAlpha");
    // Loads what the property holds by now, so getImage() needn't wait for a later change.
    loadImage (getScriptObjectProperty (fileName));
}

juce::StringArray ScriptImage::getOptionsFor (const juce::Identifier& id) const
{
    switch (getPropertyIndex (id))
    {
        case fileName:
        {
            auto options = ComponentImage::listPool (*getMainController());
            options.insert (0, "Load new File");
            return options;
        }

        case allowCallbacks: return getMouseCallbackLevels();
        case blendMode: return ImageEffects::getBlendModeNames();
        default: return ScriptComponent::getOptionsFor (id);
    }
}

void ScriptImage::setImageFile (const juce::String& reference)
{
    setScriptObjectPropertyWithChangeMessage (getIdFor (fileName), reference);
}

void ScriptImage::setAlpha (float opacity) { setScriptObjectPropertyWithChangeMessage (getIdFor (alpha), opacity); }

void ScriptImage::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // Both branches use the new value as passed in, because the base class is called only
    // afterwards and the property may still hold the old one.
    if (index == fileName)
        loadImage (newValue.toString());
    else if (index == blendMode)
        updateShownImage (newValue.toString());

    ScriptComponent::applyProperty (index, newValue, notification);
}

void ScriptImage::loadImage (const juce::String& reference)
{
    if (reference.isEmpty())
        pooled.clear();
    else
        pooled.load (*getMainController(), reference);

    // The stored mode is the current one here, as only the file is changing.
    updateShownImage (getScriptObjectProperty (blendMode));
}

void ScriptImage::updateShownImage (const juce::String& blendModeName)
{
    auto image = pooled.getImage();
    // The place in the name list is taken as the mode, so the names and the enumeration have to
    // keep the same order.
    const auto mode = (ImageEffects::BlendMode) ImageEffects::getBlendModeNames().indexOf (blendModeName);

    if (image.isValid() && mode != ImageEffects::BlendMode::Normal)
    {
        // Blends into a new image of the same size. Copies of a juce::Image share their pixels, so
        // drawing into the pooled one would change it for its other users.
        juce::Image blended (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        ImageEffects::blend (blended, image, mode);
        image = blended;
    }

    // An image that is gone or failed to load shows the placeholder, not a blended copy of the image before it.
    shown.set (image);
}

juce::Image ScriptImage::getImage() const
{
    const auto image = shown.get();
    // The placeholder is asked for at the component's present size, so it follows a resize.
    return image.isValid() ? image : createMissingImage (getPosition().getWidth(), getPosition().getHeight());
}
} // namespace vexa
