/*
 * Implements a viewport that turns into a table once the script calls setTableMode during onInit.
 * From then on a TableModel holds the columns, rows and callbacks, and the table methods reach it
 * through checkTableMode, which complains while there is none. Selections travel both ways: a
 * multi-column model reports a clicked cell to setValue, and setValue sends a [column, row] pair
 * to the model, through the undo manager if the property asks for it. releaseCallbacks drops the
 * model and so ends table mode.
 */
#include "scripting/content/components/ScriptedViewport.h"

#include "core/controller/MainController.h"
#include "scripting/content/Content.h"
#include "scripting/content/ControlUndo.h"
#include "scripting/language/objects/ApiHelpers.h"

namespace vexa
{
// One change of the selected cell, which can be performed, undone and performed again. It keeps
// both cells by value and the viewport by a weak reference, because the undo history can outlive
// the component.
class ScriptedViewport::UndoableTableSelection final : public juce::UndoableAction
{
public:
    UndoableTableSelection (ScriptedViewport& owner, const juce::var& from, const juce::var& to)
        : viewport (&owner), before (toCell (from)), after (toCell (to))
    {
    }

    bool perform() override { return send (TableModel::SelectionEvent::SetValue, after); }
    // Without an earlier cell there is nothing to go back to. The step still counts as undone, and
    // the table keeps its selection.
    bool undo() override { return before == noCell || send (TableModel::SelectionEvent::Undo, before); }

private:
    using Cell = juce::Point<int>;
    // Marks a value that named no cell, such as the empty value before the first selection.
    static constexpr Cell noCell { -1, -1 };

    // x is the column and y the row, in the order of the script's array. A value with fewer than
    // two elements becomes noCell.
    static Cell toCell (const juce::var& selection) { return selection.size() >= 2 ? Cell (selection[0], selection[1]) : noCell; }

    bool send (TableModel::SelectionEvent event, Cell cell) const
    {
        // The model wants the row first and counts columns from 1, so the value [2, 5] is sent as
        // row 5, column 3.
        if (const auto model = viewport != nullptr ? viewport->getTableModel() : nullptr)
            model->sendSelectionEvent (event, cell.y, cell.x + 1);

        // True even if the viewport or its model is gone: juce::UndoManager clears its whole
        // history when an action reports failure.
        return true;
    }

    const juce::WeakReference<ScriptedViewport> viewport;
    const Cell before, after;
};

//==============================================================================
ScriptedViewport::ScriptedViewport (Content& parent, const juce::ValueTree& node) : ScriptComponent (parent, node)
{
    addProperties ({ { "scrollBarThickness", 16.0 },
                     { "autoHide", true },
                     { "useList", false },
                     { "viewPositionX", 0.0 },
                     { "viewPositionY", 0.0 },
                     { "items", "" },
                     { "fontName", "Arial" },
                     { "fontSize", 13.0 },
                     { "fontStyle", "plain" },
                     { "alignment", "centred" } });

    setDefaults ({ { width, 200 }, { height, 100 } });
    setHidden ({ macroControl, min, max });
    // Comes last, after the properties. The table methods are registered whether or not there is a
    // table, so that a script calling one too early gets an explanation.
    addTableMethods();
}

void ScriptedViewport::addTableMethods()
{
    using View = ScriptedViewport;

    addMethod<&View::setTableMode> ("setTableMode");

    addMethod ("setTableColumns",
               [] (View& view, const juce::var& columns)
               {
                   // Two conditions guard the columns: the script must still be in onInit, and a
                   // model must exist. Either check reports its own error.
                   if (view.checkOnInit ("Table Metadata must be set in the onInit callback"))
                       if (const auto model = view.checkTableMode())
                           model->setTableColumns (columns);
               });

    addMethod ("setTableRowData",
               [] (View& view, const juce::var& rows)
               {
                   if (const auto model = view.checkTableMode())
                       model->setRowData (rows);
               });

    addMethod ("setTableCallback",
               [] (View& view, const juce::var& function)
               {
                   if (const auto model = view.checkTableMode();
                       model && view.checkOnInit ("Table callback must be set in the onInit callback"))
                       model->setTableCallback (function);
               });

    addMethod ("getOriginalRowIndex",
               [] (View& view, int shownRow)
               {
                   const auto model = view.checkTableMode();
                   // Row 0 is also the answer without a table, next to the error that
                   // checkTableMode reports.
                   return model != nullptr ? model->getOriginalRowIndex (shownRow) : 0;
               });

    addMethod ("setTableSortFunction",
               [] (View& view, const juce::var& function)
               {
                   if (const auto model = view.checkTableMode())
                       model->setTableSortFunction (function);
               });

    addMethod ("setEventTypesForValueCallback",
               [] (View& view, const juce::var& names)
               {
                   // The model checks the names itself, and its message is passed on to the script
                   // as an error.
                   if (const auto model = view.checkTableMode())
                       if (const auto result = model->setEventTypesForValueCallback (names); result.failed())
                           view.reportSoftError (result.getErrorMessage());
               });
}

std::shared_ptr<TableModel> ScriptedViewport::checkTableMode() const
{
    // The caller gets a shared pointer, so the model stays alive for the whole call even if
    // releaseCallbacks drops it meanwhile.
    auto model = getTableModel();

    if (model == nullptr)
        reportSoftError ("You need to call setTableMode first");

    return model;
}

// Reports the complaint and returns false once onInit is over, so that callers can use it directly
// as a condition.
bool ScriptedViewport::checkOnInit (const char* complaint) const
{
    if (! isInitialising())
        reportSoftError (complaint);

    return isInitialising();
}

void ScriptedViewport::setTableMode (const juce::var& metadata)
{
    if (! checkOnInit ("Table Metadata must be set in the onInit callback") || getContent() == nullptr)
        return;

    // The factory is a function that may be unset. Then, or when it returns null, the viewport
    // stays in the mode it was in.
    const auto& create = getContent()->getFactories().createTableModel;
    const auto model = create != nullptr ? create (getScriptHost(), metadata) : nullptr;

    if (model == nullptr)
        return;

    model->setTooltip (getScriptObjectProperty (tooltip));

    if (model->isMultiColumn())
    {
        // The model holds this function and can outlive the viewport through a shared pointer,
        // hence the weak reference.
        model->setValueFunction (
            [self = juce::WeakReference (this)] (int column, int row)
            {
                if (self != nullptr)
                    self->setValue (juce::Array<juce::var> { column, row });
            });
    }

    // Stored only when fully set up, because other callers can fetch the model from here on.
    tableModel.set (model);
}

void ScriptedViewport::releaseCallbacks()
{
    ScriptComponent::releaseCallbacks();
    // The model holds script functions such as the table callback, so it has to go along with the
    // component's own callbacks.
    tableModel.set (nullptr);
}

void ScriptedViewport::setValue (const juce::var& newValue)
{
    // Any other value, such as the single number from restoreDefaultValue, is stored without a
    // selection event.
    if (getTableModel() != nullptr && newValue.size() == 2)
    {
        // Built before the base class stores the new value, since getValue() must still return the
        // old cell for undo.
        auto selection = std::make_unique<UndoableTableSelection> (*this, getValue(), newValue);

        if (getScriptObjectProperty (useUndoManager))
            ControlUndo::perform (*getMainController(), std::move (selection));
        else
            selection->perform();
    }

    // Stored in either case. The action above only tells the model, and undoing it only sends the
    // model an event.
    ScriptComponent::setValue (newValue);
}

//==============================================================================
juce::StringArray ScriptedViewport::getOptionsFor (const juce::Identifier& id) const
{
    switch (getPropertyIndex (id))
    {
        case fontName: return getFontNames();
        case fontStyle: return getFontStyles();
        case alignment: return ApiHelpers::justificationNameList();
        default: return ScriptComponent::getOptionsFor (id);
    }
}

juce::StringArray ScriptedViewport::getItemList() const
{
    auto lines = juce::StringArray::fromLines (getScriptObjectProperty (items).toString());

    // Text that ends with a line break yields an empty last line: "a", break, "b", break gives
    // three lines, of which two stay. Just one is removed, so further blank lines remain as items.
    // With no lines at all, juce::StringArray reads index -1 as an empty string and ignores its
    // removal.
    if (lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

juce::Justification ScriptedViewport::getJustification() const
{
    return ApiHelpers::getJustificationFromName (getScriptObjectProperty (alignment));
}

void ScriptedViewport::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // The base class goes first, because the message below reads the positions back from the
    // properties.
    ScriptComponent::applyProperty (index, newValue, notification);

    // Both coordinates are sent although only one has changed, so a listener doesn't have to
    // remember the other.
    if (index == viewPositionX || index == viewPositionY)
        positionBroadcaster.sendMessage (juce::sendNotificationAsync, getScriptObjectProperty (viewPositionX),
                                         getScriptObjectProperty (viewPositionY));
}

ScriptComponent::LinkedProperties ScriptedViewport::getLinkedPropertyDefaults() const
{
    auto linked = ScriptComponent::getLinkedPropertyDefaults();
    linked.emplace_back (items, juce::var::undefined());
    linked.emplace_back (useList, juce::var::undefined());
    return linked;
}
} // namespace vexa
