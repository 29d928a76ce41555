/*
 * Backs a script component that shows a curve held as complex data, which can be absent or
 * exchanged while the component lives. The methods that read or reset the curve ask for it through
 * getUsedDataAs on each call and accept null. Snap values and the popup function are not
 * properties, so their setters keep them in guarded fields and announce the change themselves.
 */
#include "scripting/content/components/ScriptTable.h"

#include "data/Table.h"

namespace vexa
{
ScriptTable::ScriptTable (Content& parent, const juce::ValueTree& node)
    : ComplexDataScriptComponent (parent, node, DataType::Table, tableIndex)
{
    addProperties ({ { "tableIndex", 0 }, { "customColours", 0 } });
    setDefaults ({ { width, 100 }, { height, 50 } });
    setHidden ({ min, max, defaultValue, textColour });

    addMethod<&ScriptTable::getTableValue> ("getTableValue");
    addMethod<&ScriptTable::connectToOtherTable> ("connectToOtherTable");
    addMethod<&ScriptTable::setSnapValues> ("setSnapValues");
    addMethod<&ScriptTable::setTablePopupFunction> ("setTablePopupFunction");

    refreshUsedData();
}

void ScriptTable::restoreDefaultValue()
{
    // Without a table there is nothing to reset, and the call does nothing.
    if (const auto table = getUsedDataAs<Table>())
        table->reset();
}

void ScriptTable::releaseCallbacks()
{
    ComplexDataScriptComponent::releaseCallbacks();
    // Kept, the popup would call the replaced script's function.
    popupFunction.set ({});
}

float ScriptTable::getTableValue (float input) const
{
    // Null when there is no data or when it is another type of table, and the script then reads 0.
    const auto table = getUsedDataAs<SampleLookupTable>();
    return table != nullptr ? table->getInterpolatedValue (input, juce::sendNotificationAsync) : 0.0f;
}

void ScriptTable::connectToOtherTable (const juce::String& moduleId, int index)
{
    // Connected and shown at once: set as a bare property, the module would be reached only when the layout is applied again.
    setScriptObjectProperty (tableIndex, index);
    applyProperty (processorId, moduleId, juce::dontSendNotification);
    referToData (-1);
}

void ScriptTable::setSnapValues (const juce::var& values)
{
    if (! values.isArray())
        reportSoftError ("You must call setSnapValues with an array");

    // Copies the array, so what the script later does to its own array doesn't reach the stored
    // one.
    snapValues.set (values.isArray() ? juce::var (*values.getArray()) : values);
    announceProperty (parameterId);
}

void ScriptTable::setTablePopupFunction (const juce::var& function)
{
    popupFunction.set (function);
    announceProperty (parameterId);
}
} // namespace vexa
