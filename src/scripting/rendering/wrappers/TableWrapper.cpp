/*
 * Shows a script's table editor and a popup that describes the point being edited. Edits of points
 * reach this class as listener calls, which store a text and a position and then ask for the
 * popup; the popup reads both back through the two overrides at the end. The script can supply the
 * text for a point, with the control's own description as the fallback.
 */
#include "core/controller/MainController.h"
#include "scripting/content/components/ScriptTable.h"
#include "scripting/rendering/ScriptCall.h"
#include "scripting/rendering/wrappers/ComplexDataWrapper.h"
#include "ui/widgets/editors/TableEditor.h"

namespace vexa::ScriptCreatedComponentWrappers
{
namespace
{
class TableWrapper final : public ComplexDataWrapper<ScriptTable, TableEditor>, private TableEditor::EditListener
{
public:
    TableWrapper (ScriptContentComponent& parent, ScriptComponent& component) : ComplexDataWrapper (parent, component)
    {
        // Edits of the table can then be undone together with those of other controls that use
        // this undo manager. There may be no table yet.
        if (auto* table = control.getTable())
            table->setUndoManager (getController().getControlUndoManager());

        control.addEditListener (this);
        control.textFunction = [this] (float x, float y) { return describePoint (x, y); };
    }

    ~TableWrapper() override { control.removeEditListener (this); }

private:
    void initialise() override
    {
        ComplexDataWrapper::initialise();
        this->template offerLookAndFeel<TableEditor::LookAndFeelMethods> (static_cast<ComplexDataUIBase::EditorBase&> (control));
    }

    void applyProperty (int index, const juce::var& value) override
    {
        ComplexDataWrapper::applyProperty (index, value);

        // Cases that change only the look break out to the repaint below, while the others return
        // without it.
        switch (index)
        {
            case ScriptTable::bgColour: control.setColour (TableEditor::backgroundColourId, getColour (index)); break;
            case ScriptTable::itemColour: control.setColour (TableEditor::fillColourId, getColour (index)); break;
            case ScriptTable::itemColour2: control.setColour (TableEditor::lineColourId, getColour (index)); break;
            case ScriptTable::customColours: control.setFlatStyle (value); break;
            case ScriptTable::parameterId: return control.setSnapPositions (model.getSnapValues());
            default: return;
        }

        control.repaint();
    }

    juce::String describePoint (float x, float y)
    {
        const auto text = callScriptNow (model, [this] { return model.getTablePopupFunction(); }, { x, y });
        return text.has_value() ? text->toString() : control.describePoint (x, y);
    }

    // Both fields are set before the popup is shown, since it takes its text and place from them.
    void showPopup (juce::Point<int> position, const juce::String& text)
    {
        popupOffset = position;
        popupText = text;
        showValuePopup();
    }

    void pointGrabbed (juce::Point<int> position, float x, float y) override { pointMoved (position, x, y); }
    void pointMoved (juce::Point<int> position, float x, float y) override
    {
        // Lifted by 20 pixels to keep the point visible: a point at 50, 80 puts the popup at 50,
        // 60.
        showPopup (position.translated (0, -20), describePoint (x, y));
    }
    void pointReleased() override { hideValuePopupSoon(); }

    void pointCurveChanged (juce::Point<int> position, float curve) override
    {
        // A curve of 0.5 reads "50%". The hiding is started at once instead of waiting for
        // pointReleased().
        showPopup (position, juce::String (juce::roundToInt (curve * 100.0f)) + "%");
        hideValuePopupSoon();
    }

    juce::String getValuePopupText() override { return popupText; }
    juce::Point<int> getValuePopupPosition (juce::Rectangle<int> area, juce::Rectangle<int>) const override
    {
        // The offset counts from the area's top left corner, so an area at 10, 10 and an offset of
        // 50, 60 give 60, 70.
        return area.getPosition() + popupOffset;
    }

    juce::String popupText;
    juce::Point<int> popupOffset;
};
} // namespace

WrapperPtr makeTableWrapper (ScriptContentComponent& view, ScriptComponent& component, int)
{
    return std::make_unique<TableWrapper> (view, component);
}
} // namespace vexa::ScriptCreatedComponentWrappers
