#pragma once

#include "scripting/content/ContentSeams.h"
#include "scripting/content/ScriptComponent.h"

namespace vexa
{
/** Scrolls its child components, the lines of a list, or a table. */
class ScriptedViewport final : public ScriptComponent
{
public:
    static constexpr auto typeName = "ScriptedViewport";

    enum Properties
    {
        scrollBarThickness = ScriptComponent::numProperties,
        autoHide,
        useList,
        viewPositionX,
        viewPositionY,
        items,
        fontName,
        fontSize,
        fontStyle,
        alignment
    };

    ScriptedViewport (Content&, const juce::ValueTree& node);

    juce::Identifier getObjectName() const override { return typeName; }
    juce::StringArray getOptionsFor (const juce::Identifier&) const override;

    /** In table mode, [column, row] selects a cell. */
    void setValue (const juce::var&) override;
    void restoreDefaultValue() override { setValue ((int) getScriptObjectProperty (defaultValue)); }

    juce::StringArray getItemList() const;
    juce::Justification getJustification() const;

    /** Sends x and y on the message thread. */
    LambdaBroadcaster<double, double>& getPositionBroadcaster() noexcept { return positionBroadcaster; }

    /** Only during onInit. */
    void setTableMode (const juce::var& metadata);

    /** Null unless it is in table mode. */
    std::shared_ptr<TableModel> getTableModel() const { return tableModel.get(); }

    void releaseCallbacks() override;

private:
    class UndoableTableSelection;

    void addTableMethods();
    void applyProperty (int index, const juce::var&, juce::NotificationType) override;
    LinkedProperties getLinkedPropertyDefaults() const override;
    std::shared_ptr<TableModel> checkTableMode() const;
    bool checkOnInit (const char* complaint) const;

    LambdaBroadcaster<double, double> positionBroadcaster;
    Guarded<std::shared_ptr<TableModel>> tableModel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedViewport)
};
} // namespace vexa
