#pragma once

#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** Places one of the floating-tile panels in the interface. Its properties are gathered into the object that describes the panel. */
class ScriptFloatingTile final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptFloatingTile";

    enum Properties
    {
        itemColour3 = ScriptComponent::numProperties,
        updateAfterInit,
        ContentType,
        Font,
        FontSize,
        Data
    };

    ScriptFloatingTile (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;
    void setValue (const juce::var& newValue) override { storeValue (newValue); }

    /** Always announced as a change of ContentType. */
    void setContentData (const juce::var&);

    /** An object that has been handed out is never changed afterwards. */
    juce::var getContentData() const { return contentData.get(); }

private:
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;

    Guarded<juce::var> contentData;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptFloatingTile)
};
} // namespace vexa
