/*
 * Sets up a button for scripts, with its properties, popup data and an optional filmstrip. A
 * change of the filmstrip property either drops the image or has it loaded through the main
 * controller, before the base class handles the value. Popup data and position arrive together
 * from the script and are kept until the next call; releasing the callbacks clears the data.
 */
#include "scripting/content/components/ScriptButton.h"

#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
ScriptButton::ScriptButton (Content& parent, const juce::ValueTree& node) : ScriptComponent (parent, node)
{
    addProperties ({ { "filmstripImage", "" },
                     { "numStrips", "2" },
                     { "isVertical", true },
                     { "scaleFactor", 1.0 },
                     { "radioGroup", 0 },
                     { "isMomentary", 0 },
                     { "enableMidiLearn", true },
                     { "setValueOnClick", false } });

    setDefaults ({ { width, 128 }, { height, 28 } });
    setHidden ({ min, max });
    setHidden ({ isPluginParameter }, false);

    addMethod<&ScriptButton::setPopupData> ("setPopupData");
}

juce::StringArray ScriptButton::getOptionsFor (const juce::Identifier& id) const
{
    // Only the filmstrip has choices of its own, with the two fixed entries ahead of the pool's
    // images.
    if (getPropertyIndex (id) != filmstripImage)
        return ScriptComponent::getOptionsFor (id);

    juce::StringArray options { "Load new File", defaultSkin };
    options.addArray (ComponentImage::listPool (*getMainController()));
    return options;
}

void ScriptButton::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // An empty reference and the default skin both mean no filmstrip, so neither is looked up as
    // an image.
    if (index == filmstripImage)
    {
        if (const auto reference = newValue.toString(); reference.isEmpty() || reference == defaultSkin)
            filmstrip.clear();
        else
            filmstrip.loadWhenNeeded (*getMainController(), reference);
    }

    ScriptComponent::applyProperty (index, newValue, notification);
}

void ScriptButton::setPopupData (const juce::var& data, const juce::var& position)
{
    auto result = juce::Result::ok();
    popupData.set (data);
    popupPosition.set (ApiHelpers::getIntRectangleFromVar (position, &result));

    if (result.failed())
        raiseScriptError ("position must be an array with this structure: [x, y, w, h]");
}

void ScriptButton::releaseCallbacks()
{
    ScriptComponent::releaseCallbacks();
    // Kept, the popup's data would hold on to what the replaced script made.
    popupData.set ({});
}
} // namespace vexa
