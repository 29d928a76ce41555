/*
 * Declares a table for viewing and editing parameter assignments, and its two panels, one for MIDI
 * controllers and one for macros. The base class owns the table, its cells and its look, and
 * reaches the assignments through pure virtual methods that take a row number. A subclass connects
 * its data in its constructor and then calls setUpTable, which needs those methods. Row numbers
 * are positions in the current list, not lasting identities, so they may refer to something else
 * after a change.
 */
#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "core/controller/automation/MacroControlBroadcaster.h"
#include "ui/style/look_and_feel/TableHeaderLookAndFeel.h"
#include "ui/style/look_and_feel/VxPropertyPanelLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
// Declared only, as the panel below keeps no more than a reference to it.
class MidiControllerAutomationHandler;

/** A table of assignments to parameters: the source, the parameter, whether it is inverted, and the part of its range that
    is swept. The subclass holds the assignments. Message thread only.
*/
class TableFloatingTileBase : public FloatingTileContent, public juce::Component, public juce::TableListBoxModel
{
public:
    using Range = juce::NormalisableRange<double>;

    // Starts at 1 because JUCE does not accept 0 as a column id. The cells also compare these
    // values to tell the start from the end of a range.
    enum ColumnId
    {
        SourceColumn = 1,
        ParameterColumn,
        InvertedColumn,
        MinColumn,
        MaxColumn
    };

    // The cell components, defined in the source file. Being nested, they can read the protected
    // font and colours of their table.
    class ValueSliderColumn;
    class InvertedButton;

    explicit TableFloatingTileBase (FloatingTile* parent);
    ~TableFloatingTileBase() override;

    virtual void removeRow (int row) = 0;
    // Returns false when the range could not be stored. The range is the part being swept, so both
    // ends should lie within getRowFullRange.
    virtual bool setRowRange (int row, Range) = 0;
    virtual Range getRowRange (int row) const = 0;
    virtual bool isRowValid (int row) const = 0;
    virtual bool isRowInverted (int row) const = 0;
    // The limits for the Min and Max sliders. It must return a usable range for an invalid row
    // too, as the cells do not check before asking.
    virtual Range getRowFullRange (int row) const = 0;
    virtual void setRowInverted (int row, bool) = 0;
    virtual juce::String getSourceColumnTitle() const = 0;
    // Empty for columns that hold a component, and for a row without data.
    virtual juce::String getCellText (int row, int columnId) const = 0;

    void fromDynamicObject (const juce::var&) override;

    juce::TableListBox& getTable() noexcept { return table; }

    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void resized() override { table.setBounds (getLocalBounds()); }

protected:
    /** Called by the subclass once its data is connected. */
    void setUpTable();

    // Transparent until fromDynamicObject has read the panel's colours.
    juce::Colour textColour, itemColour, itemColour2;
    juce::TableListBox table;
    juce::Font font { 13.0f };
    // Created by setUpTable and used by the table's header, which has to release it before it is
    // destroyed.
    std::unique_ptr<TableHeaderLookAndFeel> headerLookAndFeel;
};

/** The "MidiLearnPanel": the controllers learnt for parameters. */
class MidiLearnPanel final : public TableFloatingTileBase, public SafeChangeListener
{
public:
    static constexpr auto typeId = "MidiLearnPanel";

    explicit MidiLearnPanel (FloatingTile* parent);
    ~MidiLearnPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }

    int getNumRows() override;
    void removeRow (int row) override;
    bool setRowRange (int row, Range) override;
    Range getRowRange (int row) const override;
    bool isRowValid (int row) const override;
    bool isRowInverted (int row) const override;
    Range getRowFullRange (int row) const override;
    void setRowInverted (int row, bool) override;
    juce::String getSourceColumnTitle() const override { return "CC #"; }
    juce::String getCellText (int row, int columnId) const override;

    void changeListenerCallback (SafeChangeBroadcaster*) override;

private:
    // Not owned. It has to outlive the panel, which unregisters from it in the destructor.
    MidiControllerAutomationHandler& handler;
};

/** The "FrontendMacroPanel": the parameters that each macro sweeps. */
class FrontendMacroPanel final : public TableFloatingTileBase, public MacroControlBroadcaster::MacroConnectionListener
{
public:
    static constexpr auto typeId = "FrontendMacroPanel";

    explicit FrontendMacroPanel (FloatingTile* parent);
    ~FrontendMacroPanel() override;

    juce::Identifier getPanelTypeId() const override { return typeId; }

    int getNumRows() override;
    void removeRow (int row) override;
    bool setRowRange (int row, Range) override;
    Range getRowRange (int row) const override;
    bool isRowValid (int row) const override;
    bool isRowInverted (int row) const override;
    Range getRowFullRange (int row) const override;
    void setRowInverted (int row, bool) override;
    juce::String getSourceColumnTitle() const override { return "Source"; }
    juce::String getCellText (int row, int columnId) const override;

    void macroConnectionChanged (int, Processor*, int, bool) override;
    void paint (juce::Graphics&) override;

private:
    MacroControlBroadcaster::Connection getConnection (int row) const;
    // The index of the macro that holds the parameter, or -1.
    int findMacroOf (const MacroControlBroadcaster::MacroControlledParameterData&) const;
    bool areMacrosEnabled() const;

    // Not owned, and null when the controller has no macro chain.
    MacroControlBroadcaster* macros = nullptr;
    // One entry for each row, as of the last getNumRows. The references are weak, so the table
    // does not keep a removed connection alive.
    std::vector<std::weak_ptr<MacroControlBroadcaster::MacroControlledParameterData>> rows;
};
} // namespace vexa
