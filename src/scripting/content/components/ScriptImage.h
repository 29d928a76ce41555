/*
 * Declares a script component that shows a pooled picture. It keeps the pooled image and the image
 * to show in two separate members, since the shown one depends on the blend mode as well as on the
 * file. Its property changes come in through applyProperty().
 */
#pragma once

#include "scripting/content/ComponentImage.h"
#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** Shows an image of the pool. */
class ScriptImage final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptImage";

    enum Properties
    {
        // Numbering goes on where ScriptComponent stops, so one index space serves both classes
        // and an index below numProperties belongs to the base class.
        alpha = ScriptComponent::numProperties,
        fileName,
        offset,
        scale,
        blendMode,
        allowCallbacks,
        popupMenuItems,
        popupOnRightClick
    };

    ScriptImage (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    juce::String describeValue() const override { return getScriptObjectProperty (fileName); }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;

    void setImageFile (const juce::String& reference);
    void setAlpha (float);

    /** With its blend mode applied. A placeholder of the component's size if nothing is loaded. */
    juce::Image getImage() const;

    juce::StringArray getItemList() const { return getLinesOf (popupMenuItems); }

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    void loadImage (const juce::String& reference);
    void updateShownImage (const juce::String& blendModeName);

    ComponentImage pooled;
    Guarded<juce::Image> shown;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptImage)
};
} // namespace vexa
