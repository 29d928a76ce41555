#pragma once

#include "scripting/content/components/ComplexDataScriptComponent.h"

namespace vexa
{
/** Shows and edits a curve. */
class ScriptTable final : public ComplexDataScriptComponent
{
public:
    static constexpr auto typeName = "ScriptTable";

    enum Properties
    {
        tableIndex = ScriptComponent::numProperties,
        customColours
    };

    ScriptTable (Content&, const juce::ValueTree& node);
    ~ScriptTable() override { stopListening(); }

    juce::Identifier getObjectName() const override { return typeName; }
    void restoreDefaultValue() override;
    void releaseCallbacks() override;

    /** The editor marks the position that was read. */
    float getTableValue (float input) const;
    void connectToOtherTable (const juce::String& moduleId, int index);

    /** These two are announced as a change of "parameterId". */
    void setSnapValues (const juce::var&);
    void setTablePopupFunction (const juce::var&);

    juce::var getSnapValues() const { return snapValues.get(); }
    juce::var getTablePopupFunction() const { return popupFunction.get(); }

private:
    Guarded<juce::var> snapValues, popupFunction;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptTable)
};
} // namespace vexa
