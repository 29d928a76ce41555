/*
 * Shows assignments to parameters as table rows and lets the user change their range, invert them
 * or delete them. JUCE asks the base class for cells, which it fills from the virtual row methods;
 * the slider and button cells write edits back through setRowRange and setRowInverted.
 * MidiLearnPanel looks each row up in its handler by index, while FrontendMacroPanel works on a
 * list of weak references that getNumRows rebuilds. A change at either source leads to
 * updateContent, which asks for the row count again and refreshes the cells.
 */
#include "ui/panels/tables/TableFloatingTileBase.h"

#include "core/controller/MainController.h"
#include "core/controller/automation/MacroManager.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/processors/ProcessorHelpers.h"

namespace vexa
{
/** The start or the end of a row's range. */
class TableFloatingTileBase::ValueSliderColumn final : public juce::Component, private juce::Slider::Listener
{
public:
    explicit ValueSliderColumn (TableFloatingTileBase& owner) : table (owner)
    {
        look.setFontForAll (table.font);
        slider.setLookAndFeel (&look);
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, 80, 20);
        slider.setNumDecimalPlacesToDisplay (2);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x38ffffff));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff90ffb1));
        slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::black);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x38ffffff));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
        slider.addListener (this);
        addAndMakeVisible (slider);
    }

    // JUCE expects a look and feel to have no users left when it is destroyed, so the slider lets
    // go of it first.
    ~ValueSliderColumn() override { slider.setLookAndFeel (nullptr); }

    // Called on each refresh, since the table reuses a cell for other rows. Reading the colours
    // again here lets existing cells take on what fromDynamicObject has set.
    void setRowAndColumn (int newRow, int newColumn)
    {
        row = newRow;
        column = newColumn;
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::thumbColourId, table.itemColour);
        slider.setColour (juce::Slider::textBoxTextColourId, table.textColour);

        // The limits must be set before the value, because the slider clamps a value to the limits
        // it has at that moment. A full range of 0 to 0 is widened to 0 to 0.000001.
        auto full = table.getRowFullRange (row);
        full.end = std::max (full.end, full.start + 1.0e-6); // JUCE refuses an empty range
        slider.setNormalisableRange (full);
        const auto range = table.getRowRange (row);
        // Without a notification, as this shows a stored value: sliderValueChanged would otherwise
        // write it back to the row.
        slider.setValue (column == MinColumn ? range.start : range.end, juce::dontSendNotification);
    }

    juce::Slider& getSlider() noexcept { return slider; }
    void resized() override { slider.setBounds (getLocalBounds().reduced (1)); }

private:
    /** The start stays below the end: a value past the other end stops there and stores nothing. */
    void sliderValueChanged (juce::Slider*) override
    {
        // With a row range of 0.2 to 0.8, moving Min to 0.5 stores 0.5 to 0.8. Moving it to 0.9
        // instead puts the slider at 0.8 and leaves the stored range alone.
        const auto value = slider.getValue();
        auto chosen = value;

        if (table.isRowValid (row) && (column == MinColumn || column == MaxColumn))
        {
            // Read afresh from the row, because the other end belongs to another cell and may have
            // changed since this one was refreshed. Working on a copy of the whole range also
            // carries its other properties along.
            auto range = table.getRowRange (row);

            if (column == MinColumn && value >= range.end)
                chosen = range.end;
            else if (column == MaxColumn && value <= range.start)
                chosen = range.start;
            else
            {
                (column == MinColumn ? range.start : range.end) = value;
                table.setRowRange (row, range);
            }
        }

        // Moves the slider back silently, so that the correction does not enter this callback a
        // second time.
        if (chosen != value)
            slider.setValue (chosen, juce::dontSendNotification);
    }

    TableFloatingTileBase& table;
    VxPropertyPanelLookAndFeel look;
    juce::Slider slider;
    // The cell's present position in the table, replaced whenever the table hands the cell to
    // another row.
    int row = 0, column = MinColumn;
};

// The toggle that shows and sets whether a row is inverted. Its label follows the toggle state in
// both directions: after a click and after a refresh.
class TableFloatingTileBase::InvertedButton final : public juce::Component
{
public:
    explicit InvertedButton (TableFloatingTileBase& owner) : table (owner)
    {
        look.setFontForAll (table.font);
        button.setLookAndFeel (&look);
        button.setClickingTogglesState (true);
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button.setTooltip ("Invert the range of the macro control for this parameter.");
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x88000000));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x88ffffff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xaa000000));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0x99ffffff));
        // The button has already toggled when this runs, so the new state is what gets stored.
        button.onClick = [this] {
            button.setButtonText (button.getToggleState() ? "Inverted" : "Normal");
            table.setRowInverted (row, button.getToggleState());
        };
        addAndMakeVisible (button);
    }

    ~InvertedButton() override { button.setLookAndFeel (nullptr); }

    void setRow (int newRow)
    {
        row = newRow;
        button.setColour (juce::TextButton::buttonOnColourId, table.itemColour);
        button.setColour (juce::TextButton::textColourOnId, table.textColour);
        button.setColour (juce::TextButton::textColourOffId, table.textColour);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        // Silent, so that showing a row does not run onClick and store the state again. The label
        // therefore has to be set separately below.
        button.setToggleState (table.isRowInverted (row), juce::dontSendNotification);
        button.setButtonText (button.getToggleState() ? "Inverted" : "Normal");
    }

    void resized() override { button.setBounds (getLocalBounds().reduced (1)); }

private:
    TableFloatingTileBase& table;
    VxPropertyPanelLookAndFeel look;
    juce::TextButton button { "Inverted" };
    int row = 0;
};

//==============================================================================
TableFloatingTileBase::TableFloatingTileBase (FloatingTile* parent) : FloatingTileContent (parent) {}

// The header's look and feel is declared after the table and so is destroyed before it; the header
// must drop its pointer while both still exist.
TableFloatingTileBase::~TableFloatingTileBase() { table.getHeader().setLookAndFeel (nullptr); }

// Cannot run in the base constructor: setModel makes the table ask for its rows, and the row count
// and the source title come from the subclass.
void TableFloatingTileBase::setUpTable()
{
    addAndMakeVisible (table);
    table.setModel (this);

    setDefaultPanelColour (PanelColour::bgColour, juce::Colours::transparentBlack);

    for (const auto colour : { PanelColour::textColour, PanelColour::itemColour1, PanelColour::itemColour2, PanelColour::itemColour3 })
        setDefaultPanelColour (colour, juce::Colour (0x80ffffff));

    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    headerLookAndFeel = std::make_unique<TableHeaderLookAndFeel>();
    auto& header = table.getHeader();
    header.setLookAndFeel (headerLookAndFeel.get());
    header.setSize (getWidth(), 22);
    // The header takes no clicks, so the user can neither sort, resize nor move columns with it.
    header.setInterceptsMouseClicks (false, false);
    header.setStretchToFitActive (true);
    table.getViewport()->setScrollBarsShown (true, false, true, false);

    const auto title = getSourceColumnTitle();
    // The title's width plus 20 pixels of margin serves as preferred, minimum and maximum width,
    // which keeps the column fixed.
    const auto titleWidth = juce::Font (13.0f).getStringWidth (title) + 20;
    header.addColumn (title, SourceColumn, titleWidth, titleWidth, titleWidth);
    // The one column without an upper limit, so it takes the spare width. In a header 500 pixels
    // wide with a source column of 50, the three fixed columns use 210 and this one gets 240.
    header.addColumn ("Parameter", ParameterColumn, 70, 30, -1);
    header.addColumn ("Inverted", InvertedColumn, 70, 70, 70);
    header.addColumn ("Min", MinColumn, 70, 70, 70);
    header.addColumn ("Max", MaxColumn, 70, 70, 70);
}

void TableFloatingTileBase::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    table.setColour (juce::ListBox::backgroundColourId, findPanelColour (PanelColour::bgColour));
    itemColour = findPanelColour (PanelColour::itemColour1);
    itemColour2 = findPanelColour (PanelColour::itemColour2);
    textColour = findPanelColour (PanelColour::textColour);
    font = getFont();
    // The header's look and feel exists only once setUpTable has run.
    if (headerLookAndFeel != nullptr)
    {
        headerLookAndFeel->font = font;
        headerLookAndFeel->bgColour = itemColour;
        headerLookAndFeel->textColour = textColour;
    }
    // Refreshes the cell components, which fetch the new colours in setRowAndColumn and setRow;
    // the repaint covers the cells drawn by paintCell.
    table.updateContent();
    repaint();
}

void TableFloatingTileBase::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0x33ffffff));
}

// Draws the source and parameter columns. The other columns are covered by components, and the
// subclasses return an empty text for them.
void TableFloatingTileBase::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (getCellText (row, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// Takes over the existing component: it is either updated and returned, or deleted before
// something else is returned. The casts give null both for no component and for one of another
// type, and deleting null does nothing.
juce::Component* TableFloatingTileBase::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId == MinColumn || columnId == MaxColumn)
    {
        auto* slider = dynamic_cast<ValueSliderColumn*> (existing);

        if (slider == nullptr)
        {
            delete existing;
            slider = new ValueSliderColumn (*this);
        }

        slider->setRowAndColumn (row, columnId);
        return slider;
    }

    if (columnId == InvertedColumn)
    {
        auto* button = dynamic_cast<InvertedButton*> (existing);

        if (button == nullptr)
        {
            delete existing;
            button = new InvertedButton (*this);
        }

        button->setRow (row);
        return button;
    }

    // Text columns have no component, which leaves them to paintCell.
    delete existing;
    return nullptr;
}

void TableFloatingTileBase::deleteKeyPressed (int lastRowSelected)
{
    // The selection can be empty (-1) or refer to a row that has gone.
    if (isRowValid (lastRowSelected))
        removeRow (lastRowSelected);

    table.updateContent();
    repaint();
}

//==============================================================================
MidiLearnPanel::MidiLearnPanel (FloatingTile* parent)
    : TableFloatingTileBase (parent), handler (getMainController()->getMidiAutomationHandler())
{
    // Registered before setUpTable and removed in the destructor, so the handler has no pointer to
    // a panel that is gone.
    handler.addChangeListener (this);
    setName ("MIDI Control List");
    setUpTable();
}

MidiLearnPanel::~MidiLearnPanel() { handler.removeChangeListener (this); }

void MidiLearnPanel::changeListenerCallback (SafeChangeBroadcaster*)
{
    table.updateContent();
    repaint();
}

int MidiLearnPanel::getNumRows() { return handler.getNumActiveConnections(); }

void MidiLearnPanel::removeRow (int row)
{
    // A copy of the entry, taken first because the removal goes by processor and attribute, not by
    // row number.
    const auto data = handler.getDataFromIndex (row);

    if (data.processor != nullptr)
        handler.removeMidiControlledParameter (data.processor, data.attribute, juce::sendNotification);
}

bool MidiLearnPanel::setRowRange (int row, Range range) { return handler.setParameterRange (row, range); }

TableFloatingTileBase::Range MidiLearnPanel::getRowRange (int row) const
{
    const auto data = handler.getDataFromIndex (row);
    // An unused entry gives JUCE's default range, 0 to 1, which the sliders can still show.
    return data.used ? data.parameterRange : Range();
}

// No bounds are checked here: the index goes straight to the handler, and the entry's used flag
// decides.
bool MidiLearnPanel::isRowValid (int row) const { return handler.getDataFromIndex (row).used; }

bool MidiLearnPanel::isRowInverted (int row) const
{
    const auto data = handler.getDataFromIndex (row);
    return data.used && data.inverted;
}

TableFloatingTileBase::Range MidiLearnPanel::getRowFullRange (int row) const
{
    const auto data = handler.getDataFromIndex (row);
    return data.used ? data.fullRange : Range();
}

void MidiLearnPanel::setRowInverted (int row, bool inverted) { handler.setInverted (row, inverted); }

juce::String MidiLearnPanel::getCellText (int row, int columnId) const
{
    const auto data = handler.getDataFromIndex (row);

    // Tests the processor instead of the used flag, since the parameter's name is looked up
    // through it.
    if (data.processor == nullptr)
        return {};

    if (columnId == SourceColumn)
        return juce::String (data.ccNumber);

    return columnId == ParameterColumn ? ProcessorHelpers::getParameterNameForAutomation (data.processor, data.attribute) : juce::String();
}

//==============================================================================
FrontendMacroPanel::FrontendMacroPanel (FloatingTile* parent) : TableFloatingTileBase (parent)
{
    // May be null; the panel then registers nowhere and has no rows.
    macros = getMainController()->getMacroManager().getMacroChain();

    if (macros != nullptr)
        macros->addMacroConnectionListener (this);

    setName ("Macro Edit Table");
    setUpTable();
}

FrontendMacroPanel::~FrontendMacroPanel()
{
    if (macros != nullptr)
        macros->removeMacroConnectionListener (this);
}

bool FrontendMacroPanel::areMacrosEnabled() const
{
    auto* controller = getMainController();
    return controller != nullptr && controller->getMacroManager().areMacrosEnabledOnFrontend();
}

// The details of the change are ignored: updateContent calls getNumRows, which rebuilds the whole
// list.
void FrontendMacroPanel::macroConnectionChanged (int, Processor*, int, bool)
{
    table.updateContent();
    repaint();
}

// Also rebuilds the list that the other row methods index, so a row number holds until the next
// call. The list is cleared before the early return, which makes all rows invalid while macros are
// disabled.
int FrontendMacroPanel::getNumRows()
{
    rows.clear();

    if (macros == nullptr || ! areMacrosEnabled())
        return 0;

    // Rows are grouped by macro. If macro 0 has two parameters and macro 2 has one, rows 0 and 1
    // belong to macro 0 and row 2 to macro 2. findMacroOf must search the same eight slots.
    for (int i = 0; i < 8; ++i)
        if (auto* macro = macros->getMacroControlData (i))
            for (const auto& connection : macro->getParameters())
                rows.push_back (connection);

    return (int) rows.size();
}

// Null for a row outside the list and for a connection that has been destroyed since the list was
// built. The result keeps the connection alive while the caller uses it.
MacroControlBroadcaster::Connection FrontendMacroPanel::getConnection (int row) const
{
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? rows[(size_t) row].lock() : nullptr;
}

// The rows do not record their macro, so it is found by processor and parameter: the index of the
// first match, or -1.
int FrontendMacroPanel::findMacroOf (const MacroControlBroadcaster::MacroControlledParameterData& data) const
{
    for (int i = 0; macros != nullptr && i < 8; ++i)
        if (auto* macro = macros->getMacroControlData (i); macro != nullptr && macro->hasParameter (data.getProcessor(), data.getParameter()))
            return i;

    return -1;
}

void FrontendMacroPanel::removeRow (int row)
{
    // An index of 0 or more also proves that macros and the macro's data are not null. The
    // connection is held throughout, as its name and processor are passed to the removal.
    if (const auto connection = getConnection (row))
        if (const auto index = findMacroOf (*connection); index >= 0)
            macros->getMacroControlData (index)->removeParameter (connection->getParameterName(), connection->getProcessor(),
                                                                  juce::sendNotificationAsync);
}

bool FrontendMacroPanel::setRowRange (int row, Range range)
{
    const auto connection = getConnection (row);

    if (connection == nullptr)
        return false;

    // Only the two ends are taken over; the interval and skew of the given range are not used.
    connection->setRangeStart (range.start);
    connection->setRangeEnd (range.end);
    return true;
}

TableFloatingTileBase::Range FrontendMacroPanel::getRowRange (int row) const
{
    const auto connection = getConnection (row);
    return connection != nullptr ? connection->getRange() : Range();
}

// Checks the position alone. The connection behind it may have gone, which is why the other
// methods test getConnection for null.
bool FrontendMacroPanel::isRowValid (int row) const { return juce::isPositiveAndBelow (row, (int) rows.size()); }

bool FrontendMacroPanel::isRowInverted (int row) const
{
    const auto connection = getConnection (row);
    return connection != nullptr && connection->isInverted();
}

TableFloatingTileBase::Range FrontendMacroPanel::getRowFullRange (int row) const
{
    const auto connection = getConnection (row);
    return connection != nullptr ? connection->getParameterRange() : Range();
}

void FrontendMacroPanel::setRowInverted (int row, bool inverted)
{
    if (const auto connection = getConnection (row))
        connection->setInverted (inverted);
}

juce::String FrontendMacroPanel::getCellText (int row, int columnId) const
{
    const auto connection = getConnection (row);

    if (connection == nullptr)
        return {};

    if (columnId == SourceColumn)
    {
        // The connection may still exist although no macro holds it any more; the source is then
        // left blank.
        const auto index = findMacroOf (*connection);
        return index >= 0 ? macros->getMacroControlData (index)->getMacroName() : juce::String();
    }

    return columnId == ParameterColumn ? connection->getParameterName() : juce::String();
}

// The table is a child and is drawn over this message, which shows through because the table is
// empty while macros are disabled and its default background is transparent.
void FrontendMacroPanel::paint (juce::Graphics& g)
{
    if (areMacrosEnabled())
        return;

    g.setColour (juce::Colour (0xff682222));
    g.setFont (juce::Font (14.0f));
    g.drawText ("Macros are not enabled on the Front Interface", getLocalBounds(), juce::Justification::centred, true);
}
} // namespace vexa
