/*
 * Builds the property rows of nodes and networks and binds each row's editor to a juce::Value over
 * a ValueTree property, so an edit goes through the undo manager it was given.
 * createPropertyComponent() picks the row type from the property name, and PropertyEditor collects
 * those rows, plus one per child of "Properties", in a MultiColumnPropertyPanel that owns and lays
 * them out. NodePropertyContent stacks one PropertyEditor per selected node and rebuilds the stack
 * when the network reports a new selection. Rows write to the tree while they are edited, and text
 * rows of "Properties" entries write once more when they are deleted, so clearing the editors can
 * itself change the tree.
 */
#include "nodes/editor/PropertyEditor.h"

#include "core/processors/Processor.h"
#include "scripting/language/ScriptHost.h"
#include "scripting/language/VexaJavascriptEngine.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/ComponentTree.h"

#include "ui/widgets/layout/ZoomableViewport.h"
#include <juce_gui_extra/juce_gui_extra.h>

namespace nodalis
{
namespace
{
// Null when there is no node, the node has no root network, or the owner of that network is not a
// ScriptHost.
vexa::ScriptHost* findScriptHost (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    return network != nullptr ? dynamic_cast<vexa::ScriptHost*> (network->getOwner()) : nullptr;
}

// The part after the last dot: "a.b.Callback" gives "Callback", while an id without a dot comes
// back unchanged.
juce::String lastPart (const juce::String& id) { return id.containsChar ('.') ? id.fromLastOccurrenceOf (".", false, false) : id; }

} // namespace

// The special rows are chosen by the whole id, and only the text rows at the end show the
// shortened name. With a null undo manager the edits still reach the tree but cannot be undone.
std::unique_ptr<juce::PropertyComponent> createPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager* um)
{
    const auto name = lastPart (id.toString());

    if (id == juce::Identifier ("NodeColour"))
        return std::make_unique<ColourSelectorPropertyComponent> (data, id, um);

    if (id == juce::Identifier ("MinValue") || id == juce::Identifier ("MaxValue"))
        return std::make_unique<SliderWithLimit> (data, id, um);

    // These flags have to match the whole id too. A flag that is missing from this list gets a
    // plain text row.
    for (const auto* flag : { "SplitSignal", "AllowCompilation", "HasTail", "SuspendOnSilence", "AllowPolyphonic" })
        if (id == juce::Identifier (flag))
            return std::make_unique<ToggleButtonPropertyComponent> (data, id, um);

    // A change of the tree shows in the row before the call that made it returns.
    const auto value = data.getPropertyAsValue (id, um, true);

    if (id == juce::Identifier ("Comment"))
        return std::make_unique<juce::TextPropertyComponent> (value, name, 2048, true);

    return std::make_unique<juce::TextPropertyComponent> (value, name, 256, false);
}

bool showInZoomableViewport (juce::Component* source, std::unique_ptr<juce::Component> content)
{
    auto* viewport = source != nullptr ? source->findParentComponentOfClass<vexa::ZoomableViewport>() : nullptr;

    if (viewport == nullptr)
        return false;

    // The popup area is expected in the viewport's own coordinates, so the source's bounds are
    // converted from the source's space first.
    viewport->showPopup (std::move (content), viewport->getLocalArea (source, source->getLocalBounds()));
    return true;
}

//==============================================================================
void MultiColumnPropertyPanel::addProperties (juce::Array<juce::PropertyComponent*> rows)
{
    // The panel takes ownership of the raw pointers here, since properties is an OwnedArray.
    // Callers must not delete the rows or add one twice.
    for (auto* row : rows)
    {
        addAndMakeVisible (row);
        properties.add (row);
        // Counted for each row whether it is visible or not; the one-column height is this sum.
        totalHeight += row->getPreferredHeight();

        // The flag is read while rows are added, so it must be set before this call, or the rows
        // miss the two-column colours.
        if (useTwoColumns)
        {
            row->setColour (juce::TextPropertyComponent::backgroundColourId, juce::Colour (0xffaaaaaa));

            // The first child of a row is its editor; a row without children has nothing more to
            // colour.
            if (row->getNumChildComponents() > 0)
                row->getChildComponent (0)->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffaaaaaa));
        }
    }
}

// In two columns only the left row of a line adds to the height. Five visible rows of 25 pixels
// have the left rows 0, 2 and 4, which makes 75.
int MultiColumnPropertyPanel::getTotalContentHeight() const
{
    if (! useTwoColumns)
        return totalHeight;

    auto height = 0, visibleIndex = 0;

    // The index advances for visible rows only, so a hidden row does not shift the pairing of
    // those after it.
    for (auto* row : properties)
        if (row->isVisible())
            if (visibleIndex++ % 2 == 0)
                height += row->getPreferredHeight();

    return height;
}

void MultiColumnPropertyPanel::resized()
{
    if (! useTwoColumns)
    {
        auto y = 0;

        for (auto* row : properties)
            if (row->isVisible())
            {
                row->setBounds (0, y, getWidth(), row->getPreferredHeight());
                y += row->getPreferredHeight();
            }

        return;
    }

    // At a width of 400, w is 200 and x runs 0, 200, 0, 200; y moves on only after the right row
    // of a line is placed.
    const auto w = getWidth() / 2;
    auto x = 0, y = 0;

    for (auto* row : properties)
    {
        if (! row->isVisible())
            continue;

        row->setBounds (x, y, w, row->getPreferredHeight());

        if (x == w)
            y += row->getPreferredHeight();

        x = x + w == getWidth() ? 0 : x + w;
    }

    // With five rows the last one stands alone in the left column, so it is stretched over the
    // whole width.
    if (properties.size() % 2 == 1)
        if (auto* last = properties.getLast())
            last->setBounds (last->getX(), last->getY(), getWidth(), last->getHeight());
}

//==============================================================================
PropertyEditor::PropertyEditor (NodeBase* node, bool useTwoColumns, juce::ValueTree data, juce::Array<juce::Identifier> hiddenIds,
                                bool includeProperties)
{
    plaf.propertyBackgroundColour = juce::Colour (0x00000000);

    // Null without a node, which makes the rows write to the tree without undo.
    auto* um = node != nullptr ? node->getNetworkUndoManager (false) : nullptr;
    juce::Array<juce::PropertyComponent*> rows;

    for (int i = 0; i < data.getNumProperties(); ++i)
    {
        const auto id = data.getPropertyName (i);

        // The row leaves its unique_ptr as a raw pointer; addProperties() below takes ownership of
        // it.
        if (! hiddenIds.contains (id))
            rows.add (createPropertyComponent (data, id, um).release());
    }

    // Asking for "Properties" adds that child to the tree when it is missing, so merely opening an
    // editor can change the tree. The test of the flags comes first and keeps this from happening
    // for two-column editors or those without a node.
    if (includeProperties && ! useTwoColumns && node != nullptr)
        for (const auto& entry : data.getOrCreateChildWithName ("Properties", um))
            rows.add (new NodePropertyComponent (node, entry));

    // Set ahead of addProperties(), which reads it to colour the rows, and of setSize(), whose
    // height and layout depend on it.
    panel.useTwoColumns = useTwoColumns;
    panel.addProperties (rows);
    panel.setLookAndFeel (&plaf);
    addAndMakeVisible (panel);
    setSize (400, panel.getTotalContentHeight());
}

PropertyEditor::~PropertyEditor() { panel.setLookAndFeel (nullptr); }

//==============================================================================
class NodePropertyComponent::Comp final : public juce::Component,
                                          private juce::ComboBox::Listener,
                                          private juce::Value::Listener,
                                          private juce::TextEditor::Listener
{
public:
    // The kind of editor follows the last part of the entry's "ID", and v is bound to its "Value"
    // before any editor is made, because each editor takes its first content from v.
    Comp (juce::ValueTree entry, NodeBase* node)
    {
        v.referTo (entry.getPropertyAsValue ("Value", node != nullptr ? node->getNetworkUndoManager (false) : nullptr));
        const auto key = lastPart (entry["ID"].toString());

        if (key == "FillMode" || key == "UseResetValue" || key == "UseFreqDomain")
        {
            auto button = std::make_unique<juce::TextButton> ("Enabled");
            button->setClickingTogglesState (true);
            // The button shares the value's source, so a click writes the property and a change of
            // the property moves the button. It needs no listener for this, unlike the two editors
            // below.
            button->getToggleStateValue().referTo (v);
            button->setLookAndFeel (&laf);
            editor = std::move (button);
        }
        else if (key == "Callback")
        {
            // The callbacks are the one-argument functions of the script of the node's processor.
            auto box = std::make_unique<juce::ComboBox>();

            // Without a host or an engine the list stays empty, but the stored name is still shown
            // by setText(). Item ids start at 1 because a ComboBox reserves 0 for no selection.
            if (auto* host = findScriptHost (node))
                if (auto* engine = host->getScriptEngine())
                    box->addItemList (engine->listOneParameterInlineFunctions(), 1);

            box->addListener (this);
            // Sent without a notification, so that showing the stored name is not taken for a
            // choice and written back.
            box->setText (v.toString(), juce::dontSendNotification);
            v.addListener (this);
            editor = std::move (box);
        }
        else
        {
            auto text = std::make_unique<juce::TextEditor>();
            text->setLookAndFeel (&laf);
            text->addListener (this);
            text->setText (v.toString(), juce::dontSendNotification);
            v.addListener (this);
            editor = std::move (text);
        }

        addAndMakeVisible (*editor);
    }

    // A text that was typed but not confirmed with Return is stored here, so closing the editor or
    // selecting another node keeps it. The listener goes first, so this last write does not call
    // back into an object being destroyed.
    ~Comp() override
    {
        if (auto* text = dynamic_cast<juce::TextEditor*> (editor.get()))
        {
            v.removeListener (this);
            v.setValue (text->getText());
        }

        // The editor drops its pointer to laf while laf still exists.
        editor->setLookAndFeel (nullptr);
    }

    void resized() override { editor->setBounds (getLocalBounds()); }

private:
    void comboBoxChanged (juce::ComboBox* box) override { v.setValue (box->getText()); }

    // Called when the property changes from elsewhere, such as by an undo. Both branches set the
    // text silently, which keeps the update from being written back as a new edit.
    void valueChanged (juce::Value&) override
    {
        if (auto* text = dynamic_cast<juce::TextEditor*> (editor.get()))
            text->setText (v.toString(), juce::dontSendNotification);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (editor.get()))
            box->setText (v.toString(), juce::dontSendNotification);
    }

    void textEditorReturnKeyPressed (juce::TextEditor& e) override { v.setValue (e.getText()); }
    void textEditorFocusLost (juce::TextEditor& e) override { v.setValue (e.getText()); }
    // Escape puts the stored value back into the field. Otherwise the abandoned text would be
    // stored by the next focus loss or by the destructor.
    void textEditorEscapeKeyPressed (juce::TextEditor& e) override { e.setText (v.toString(), juce::dontSendNotification); }

    juce::Value v;
    vexa::VxPropertyPanelLookAndFeel laf;
    std::unique_ptr<juce::Component> editor;
};

NodePropertyComponent::NodePropertyComponent (NodeBase* node, juce::ValueTree entry)
    : juce::PropertyComponent (entry["ID"].toString(), 25), comp (std::make_unique<Comp> (entry, node))
{
    // The base class places its first child in the content area beside the name, so this row needs
    // no resized() of its own.
    addAndMakeVisible (*comp);
}

// Defined here because Comp is only declared in the header, and unique_ptr needs the complete type
// to delete it.
NodePropertyComponent::~NodePropertyComponent() = default;

//==============================================================================
ToggleButtonPropertyComponent::ToggleButtonPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager* um)
    : juce::PropertyComponent (id.toString(), 25), value (data.getPropertyAsValue (id, um, true))
{
    // The button flips its state before it calls its listeners, so buttonClicked() reads the new
    // state and not the old one.
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&laf);
    addAndMakeVisible (button);
    value.addListener (this);
    button.addListener (this);
    // Adding a listener does not call it, so the first state has to be fetched explicitly.
    showValue();
}

ToggleButtonPropertyComponent::~ToggleButtonPropertyComponent() { button.setLookAndFeel (nullptr); }

void ToggleButtonPropertyComponent::showValue()
{
    const auto on = (bool) value.getValue();
    // Set silently: a notification would reach buttonClicked(), which writes the value that is
    // just being shown.
    button.setToggleState (on, juce::dontSendNotification);
    button.setButtonText (on ? "Enabled" : "Disabled");
}

void ToggleButtonPropertyComponent::valueChanged (juce::Value&) { showValue(); }

// The value updates synchronously, so a change made here runs valueChanged() and showValue()
// before this returns, and that sets the caption to match the click.
void ToggleButtonPropertyComponent::buttonClicked (juce::Button*) { value.setValue (button.getToggleState()); }

//==============================================================================
ColourSelectorPropertyComponent::ColourSelectorPropertyComponent (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager* um)
    : juce::PropertyComponent (id.toString(), 25), value (data.getPropertyAsValue (id, um, true)), comp (std::make_unique<ColourComp>())
{
    addAndMakeVisible (*comp);
    refresh();
}

ColourSelectorPropertyComponent::~ColourSelectorPropertyComponent() = default;

void ColourSelectorPropertyComponent::refresh()
{
    const auto v = value.getValue();
    // Anything that is neither a string nor an integer, such as a missing property, stays 0 and
    // shows as fully transparent.
    juce::uint32 argb = 0;

    // Trees read from XML hold strings, so the decimal text is parsed with 64 bits: "4294901760"
    // is 0xffff0000, opaque red, and would not fit a signed 32-bit integer. An int of -65536 gives
    // the same colour through the cast below.
    if (v.isString())
        argb = (juce::uint32) v.toString().getLargeIntValue();
    else if (v.isInt() || v.isInt64())
        argb = (juce::uint32) (juce::int64) v;

    comp->setColour (juce::Colour (argb));
    repaint();
}

// Stored with 64 bits so that an ARGB value with a high alpha stays positive. The cast in
// refresh() takes the lower 32 bits back out.
void ColourSelectorPropertyComponent::storeColour (juce::Colour c) { value.setValue ((juce::int64) c.getARGB()); }

class ColourSelectorPropertyComponent::ColourComp::Popup final : public juce::Component
{
public:
    explicit Popup (ColourComp& owner)
        : selector (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace, 4)
    {
        setLookAndFeel (&laf);
        selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
        selector.setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white);

        // The selector's sliders are its children and need their colours set on themselves. The
        // casts pick the withAlpha() overload that takes 0 to 255, where 0xcc is 204, or 80
        // percent.
        vexa::callRecursive (selector,
                             [] (juce::Component& c)
                             {
                                 c.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
                                 c.setColour (juce::Slider::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
                                 c.setColour (juce::Slider::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
                                 c.setColour (juce::Slider::trackColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
                                 return false;
                             });
        selector.setCurrentColour (owner.getColour());
        addAndMakeVisible (selector);
        // Added after setCurrentColour(), so the starting colour is not reported as a change and
        // opening the popup writes nothing to the tree.
        selector.addChangeListener (&owner);
        setSize (300, 300);
    }

    // The laf member is destroyed before the Component base, which must no longer refer to it by
    // then.
    ~Popup() override { setLookAndFeel (nullptr); }

    void resized() override { selector.setBounds (getLocalBounds().reduced (10)); }

    juce::ColourSelector selector;

private:
    juce::LookAndFeel_V4 laf;
};

ColourSelectorPropertyComponent::ColourComp::ColourComp()
{
    addAndMakeVisible (label);
    label.setFont (juce::Font (14.0f));
    // A single click starts editing, and the last argument makes a focus loss keep the typed text
    // instead of dropping it.
    label.setEditable (true, false, false);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    label.addListener (this);
}

void ColourSelectorPropertyComponent::ColourComp::setColour (juce::Colour c)
{
    colour = c;
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.5f));
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    // Shown with alpha, so opaque red reads "#FFFF0000". It is set silently because
    // labelTextChanged() would otherwise store the colour again.
    label.setText ("#" + c.toDisplayString (true), juce::dontSendNotification);
    repaint();
}

void ColourSelectorPropertyComponent::ColourComp::paint (juce::Graphics& g)
{
    // The left 80 pixels belong to the label; a component no wider than that has an empty swatch.
    const auto swatch = getLocalBounds().withTrimmedLeft (std::min (getWidth(), 80));

    g.saveState();
    g.reduceClipRegion (swatch);

    // A checkerboard that shows through colours with an alpha below 255. The tiles are always 10
    // by 10 and may pass the right and bottom edges, as the fifth does in a swatch 45 pixels wide;
    // the clip region cuts them off.
    for (int y = swatch.getY(); y < swatch.getBottom(); y += 10)
        for (int x = swatch.getX(); x < swatch.getRight(); x += 10)
        {
            g.setColour (((x - swatch.getX()) / 10 + (y - swatch.getY()) / 10) % 2 == 0 ? juce::Colour (0xff888888)
                                                                                        : juce::Colour (0xff444444));
            g.fillRect (x, y, 10, 10);
        }

    // Ends the clip to the swatch before the colour and its frame are drawn over the tiles.
    g.restoreState();
    g.setColour (colour);
    g.fillRect (swatch);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.drawRect (swatch, 1);
}

void ColourSelectorPropertyComponent::ColourComp::labelTextChanged (juce::Label*)
{
    // Read as hexadecimal ARGB, so the alpha digits count: "#FFFF0000" is opaque red, while
    // "#FF0000" is 0x00ff0000 with an alpha of 0. An empty text gives 0.
    const auto c = juce::Colour ((juce::uint32) label.getText().trimCharactersAtStart ("#").getHexValue32());

    // The component holds no tree itself and hands the colour to the row around it; outside such a
    // row the edit has no effect.
    if (auto* row = findParentComponentOfClass<ColourSelectorPropertyComponent>())
        row->storeColour (c);
}

// The popup's selector reports here while the user picks, so colours are stored as they change and
// not only when the popup closes.
void ColourSelectorPropertyComponent::ColourComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
        if (auto* row = findParentComponentOfClass<ColourSelectorPropertyComponent>())
            row->storeColour (selector->getCurrentColour());
}

// Clicks on the label go to the label, so this is reached from the swatch beside it.
void ColourSelectorPropertyComponent::ColourComp::mouseDown (const juce::MouseEvent&)
{
    juce::Component* parent = findParentComponentOfClass<vexa::ZoomableViewport>();

    if (parent == nullptr)
        parent = findParentComponentOfClass<juce::PropertyPanel>();

    // A CallOutBox takes its target area relative to its parent, or in screen coordinates when it
    // has none and opens on the desktop. The box owns the popup and deletes it on closing.
    const auto area = parent != nullptr ? parent->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    juce::CallOutBox::launchAsynchronously (std::make_unique<Popup> (*this), area, parent);
}

//==============================================================================
SliderWithLimit::SliderWithLimitSetter::SliderWithLimitSetter()
{
    setSliderStyle (juce::Slider::LinearBar);
    setLookAndFeel (&laf);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff666666));
    setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1));
}

// The laf member dies before the Slider base, so the base has to let go of it here.
SliderWithLimit::SliderWithLimitSetter::~SliderWithLimitSetter() { setLookAndFeel (nullptr); }

// Whole numbers keep a decimal point: 12.0004 loses its fraction and reads "12.0".
juce::String SliderWithLimit::SliderWithLimitSetter::getTextFromValue (double value)
{
    // Above 10, a fraction below a thousandth is dropped.
    if (std::abs (value) > 10.0 && std::abs (std::fmod (value, 1.0)) < 0.001)
        value = std::trunc (value);

    auto text = juce::String (value);

    // Text with an exponent is left alone, as ".0" after it would not be a number.
    if (! text.containsAnyOf (".e"))
        text << ".0";

    return text;
}

// Widens the range to take in the typed number before returning it, because the slider clamps the
// result to its range. In a range of 0 to 1, typing 2.5 moves the maximum to 2.5 and typing -3
// moves the minimum to -3. The range never shrinks here.
double SliderWithLimit::SliderWithLimitSetter::getValueFromText (const juce::String& text)
{
    const auto x = text.getDoubleValue();
    auto scaled = x;
    auto decimals = 0;

    // Counts the decimals of the typed number, at most four. The limit ends the loop for numbers
    // such as 0.1234567, which would take more steps to become whole.
    while (decimals < 4 && scaled != std::floor (scaled))
    {
        scaled *= 10.0;
        ++decimals;
    }

    // One digit finer than what was typed: 0.25 has two decimals and gives a step of 0.001, and 12
    // has none and gives 0.1.
    const auto step = std::pow (10.0, -(decimals + 1));

    if (x < getMinimum())
        setRange (x, getMaximum(), step);

    // Runs in either case, so the new step applies even when the number lies within the range.
    // getMinimum() already includes a minimum lowered just above.
    setRange (getMinimum(), std::max (x, getMaximum()), step);
    return x;
}

void SliderWithLimit::SliderWithLimitSetter::Laf::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                                    juce::Slider::SliderStyle, juce::Slider& s)
{
    g.fillAll (juce::Colour (0xff393939));
    g.setColour (juce::Colour (0xff333333));
    g.drawRect (0, 0, width, height, 1);

    const auto start = s.getMinimum(), end = s.getMaximum();
    // An empty range counts as position 0, which avoids a division by zero.
    auto p = end > start ? juce::jlimit (0.0, 1.0, (s.getValue() - start) / (end - start)) : 0.0;

    // Follows the slider's own skew: in a range of 0 to 4 with a skew of 0.5, the value 1 lies at
    // 0.25 and is drawn at 0.5, half of the bar.
    if (s.getSkewFactor() != 1.0)
        p = std::pow (p, s.getSkewFactor());

    // Leaves 2 pixels on each side for the frame, and never goes negative in a tiny component.
    const auto w = (float) std::max (0, width - 4), h = (float) std::max (0, height - 4);
    const auto pw = (float) p * w;

    g.setColour (juce::Colour (0xff646464));

    if (start < 0.0 && 0.0 < end)
    {
        const auto c = w / 2.0f + 2.0f;

        if (s.getValue() > 0.0)
            g.fillRect (c, 2.0f, pw - c, h);
        else
            g.fillRect (pw, 2.0f, c - pw, h);
    }
    else
        g.fillRect (2.0f, 2.0f, pw, h);
}

juce::Label* SliderWithLimit::SliderWithLimitSetter::Laf::createSliderTextBox (juce::Slider& s)
{
    auto* label = juce::LookAndFeel_V3::createSliderTextBox (s);
    label->setFont (vexa::fonts::bold (14.0f));
    return label;
}

SliderWithLimit::SliderWithLimit (juce::ValueTree data, const juce::Identifier& id, juce::UndoManager* um)
    : juce::PropertyComponent (id.toString(), 25)
{
    addAndMakeVisible (slider);

    // The range always takes in both 0 and the current value, whatever the limits say. With a
    // "MinValue" of 20, a "MaxValue" of 20000 and a value of 20, the bar runs from 0 to 20000.
    const auto v = (double) data[id];
    const auto lo = std::min ({ (double) data.getProperty ("MinValue", 0.0), v, 0.0 });
    const auto hi = std::max (v, (double) data.getProperty ("MaxValue", 1.0));
    const auto step = (double) data.getProperty ("StepSize", 0.01);

    slider.setRange (std::min (lo, hi), std::max (lo, hi), step);
    // Bound only after the range is set. A slider clamps the value it is bound to, so its default
    // range would cut a larger value and write that to the tree.
    slider.getValueObject().referTo (data.getPropertyAsValue (id, um, true));
}

//==============================================================================
NodePropertyContent::NodePropertyContent (DspNetwork* n) : network (n)
{
    // The content is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    if (n != nullptr)
        n->addSelectionListener (this);
}

NodePropertyContent::~NodePropertyContent()
{
    // The network is held weakly and may be gone before this component; then there is no listener
    // left to remove.
    if (auto* n = network.get())
        n->removeSelectionListener (this);
}

void NodePropertyContent::selectionChanged (const juce::Array<NodeBase::WeakPtr>& nodes)
{
    // The old editors are deleted before new ones are made, which stores any unconfirmed text of
    // their "Properties" rows before the new editors read the trees.
    editors.clear();
    auto y = 0;

    for (const auto& weak : nodes)
        if (auto* node = weak.get())
        {
            auto* editor = editors.add (new PropertyEditor (node, false, node->getValueTree(), {}, true));
            editor->setBounds (0, y, content.getWidth(), editor->getHeight());
            content.addAndMakeVisible (editor);
            y = editor->getBottom();
        }

    // The height is the bottom of the last editor, or 0 for an empty selection, and the viewport
    // scrolls by it. The width stays as resized() set it.
    content.setSize (content.getWidth(), y);
}

void NodePropertyContent::resized()
{
    viewport.setBounds (getLocalBounds());
    // Leaves room for the vertical scroll bar. Position and height are kept, so resizing neither
    // scrolls the content nor changes the height that selectionChanged() worked out.
    content.setBounds (content.getX(), content.getY(), viewport.getWidth() - viewport.getScrollBarThickness(), content.getHeight());
}
} // namespace nodalis
