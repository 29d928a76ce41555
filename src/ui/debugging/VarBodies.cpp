/*
 * Shows script values as components: fixed text, a single value that is polled, or the elements of
 * an array. The two live bodies build on the simple one and also receive timer callbacks, in which
 * they compare the current data with what they hold and repaint when needed. Painting only reads
 * that stored state and never fetches values itself.
 */
#include "ui/debugging/VarBodies.h"

#include "base/debug/DebugableObjectBase.h"
#include "scripting/language/debug/DebugEntries.h"
#include "ui/style/Fonts.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/JSONEditor.h"

namespace vexa
{
namespace
{
// Objects with their own debug description use it; all other values, including those without an
// object, fall back to their plain text.
juce::String describeValue (const juce::var& value)
{
    if (auto* object = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        return object->describeValue();

    return value.toString();
}

// Rounds up, so a text 41.2 pixels wide gets 42 and is not cut.
int textWidth (const juce::String& text) { return (int) std::ceil (fonts::monospace (14.0f).getStringWidthFloat (text)); }
} // namespace

SimpleVarBody::SimpleVarBody (const juce::var& shown) : value (shown), text (describeValue (shown)) {}

void SimpleVarBody::paint (juce::Graphics& g)
{
    g.setFont (fonts::regular (14.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void SimpleVarBody::mouseDoubleClick (const juce::MouseEvent&)
{
    // Only objects and arrays open the viewer; a double click on a number or a string does
    // nothing.
    if (! value.getDynamicObject() && ! value.isArray())
        return;

    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return;

    auto viewer = std::make_unique<JSONEditor> (toViewableForm (value));
    viewer->setName ("JSON Viewer");
    viewer->setSize (600, 400);
    // The popup points at the middle of the bottom edge: (100, 30) for a body of 200 by 30. The
    // viewer's ownership goes along with the call.
    tile->showComponentInRootPopup (std::move (viewer), this, { getWidth() / 2, getHeight() });
}

//==============================================================================
LiveUpdateVarBody::LiveUpdateVarBody (PooledUIUpdater* updater, const juce::Identifier& name, Getter valueGetter)
    : SimpleVarBody (valueGetter (name)), SimpleTimer (updater), id (name), getter (std::move (valueGetter)),
      displayType (typeForName (name.toString()))
{
    // The getter has already been called once for the base class, before it was moved into its
    // member. This call has to wait for the body, as it needs the display type.
    updateText();
}

// The colour test comes first and matches any part of the name in any case, as in "itemColour1".
// The switch names must match exactly, so "isEnabled" is shown as text.
LiveUpdateVarBody::DisplayType LiveUpdateVarBody::typeForName (const juce::String& name)
{
    if (name.containsIgnoreCase ("colour"))
        return DisplayType::Colour;

    if (name == "visible" || name == "enabled" || name == "on")
        return DisplayType::Bool;

    return DisplayType::Text;
}

void LiveUpdateVarBody::updateText()
{
    switch (displayType)
    {
        case DisplayType::Colour: valueText = "colour"; break;
        // Paint compares this text with "true" to decide whether to fill the box.
        case DisplayType::Bool: valueText = (bool) value ? "true" : ""; break;
        case DisplayType::Text: valueText = value.toString(); break;
    }
}

// A name "gain" with the value 0.5 gives "gain: 0.5". Colours and switches end after the colon,
// since paint draws their value as a box.
juce::String LiveUpdateVarBody::getDisplayText() const
{
    juce::String display;

    if (! id.isNull())
        display << id.toString() << ": ";

    if (displayType == DisplayType::Text)
        display << valueText;

    return display;
}

int LiveUpdateVarBody::getPreferredWidth() const { return textWidth (getDisplayText()) + 35; }

void LiveUpdateVarBody::timerCallback()
{
    const auto current = getter (id);

    // The type is compared too, because a var holding 1 equals one holding "1".
    if (! (current.hasSameTypeAs (value) && current == value))
    {
        value = current;
        alpha = 1.0f;
        updateText();

        // The body asks for a new size only when the text no longer fits; shorter values leave it
        // alone.
        if (getWidth() < getPreferredWidth())
            resetRootSize();
    }

    // A change sets alpha to 1 and this step lowers it to 0.95 in the same callback, so each
    // change is repainted. After about 20 callbacks alpha is 0 and repainting stops.
    if (alpha > 0.0f)
    {
        alpha = std::max (0.0f, alpha - 0.05f);
        repaint();
    }
}

void LiveUpdateVarBody::paint (juce::Graphics& g)
{
    // Maps alpha from 0..1 to 0.5..1, so the row fades to half strength but never disappears.
    const auto f = juce::jlimit (0.0f, 1.0f, alpha * 0.5f + 0.5f);
    const juce::Rectangle<float> row (6.0f, 8.0f, (float) std::max (0, getWidth() - 12), (float) std::max (0, getHeight() - 16));

    g.setColour (juce::Colours::black.withAlpha (f * 0.7f));
    g.fillRoundedRectangle (row, row.getHeight() / 2.0f);

    g.setFont (fonts::monospace (14.0f));
    g.setColour (juce::Colours::white.withAlpha (f));
    g.drawText (getDisplayText(), 18, 12, getWidth() - 36, getHeight() - 24, juce::Justification::centredLeft, true);

    if (displayType == DisplayType::Text)
        return;

    const auto side = std::min (row.getWidth(), row.getHeight());
    // A square inside the right end of the row. For a body of 200 by 32 the row ends at 194 and is
    // 16 high, so the box is 14 wide and spans 179 to 193.
    const juce::Rectangle<float> box (row.getRight() + 1.0f - side, 9.0f, side - 2.0f, row.getHeight() - 2.0f);
    g.setColour (juce::Colours::white);
    g.drawRect (box, 1.0f);

    if (displayType == DisplayType::Bool && valueText == "true")
        g.fillRect (box.reduced (2.0f));
    else if (displayType == DisplayType::Colour)
    {
        // Goes through 64 bits, as an opaque colour such as 4284918476 does not fit into an int.
        g.setColour (juce::Colour ((juce::uint32) (juce::int64) value));
        g.fillRect (box.reduced (1.0f));
    }
}

//==============================================================================
PrimitiveArrayDisplay::PrimitiveArrayDisplay (PooledUIUpdater* updater, const juce::var& array) : SimpleVarBody (array), SimpleTimer (updater)
{
    // Copies the elements, because a var shares its array with other holders. Comparing the shared
    // array with itself would never show a change. A value that is no array leaves the list empty.
    if (const auto* values = array.getArray())
        shownValues = *values;

    const auto font = fonts::monospace (14.0f);
    int widest = 0;

    for (const auto& v : shownValues)
        widest = std::max (widest, (int) std::ceil (font.getStringWidthFloat (v.toString())));

    // Three lines of 16 pixels need 64: 48 for the text and a margin of 8 above and below.
    preferredHeight = shownValues.size() * juce::roundToInt (font.getHeight()) + 16;
    preferredWidth = widest + textWidth (name) + 80;
}

void PrimitiveArrayDisplay::timerCallback()
{
    const auto* current = value.getArray();

    if (current == nullptr)
        return;

    bool changed = false;

    for (int i = 0; i < current->size(); ++i)
    {
        // Missing elements are added in order, so the index is at most equal to the size here and
        // the new element lands at its own place.
        if (i >= shownValues.size())
        {
            shownValues.add ((*current)[i]);
            changed = true;
        }
        else if (! ((*current)[i].hasSameTypeAs (shownValues[i]) && (*current)[i] == shownValues[i]))
        {
            shownValues.set (i, (*current)[i]);
            changed = true;
        }
    }

    if (changed)
        repaint();
}

void PrimitiveArrayDisplay::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().reduced (8);
    const auto font = fonts::monospace (14.0f);
    const auto lineHeight = juce::roundToInt (font.getHeight());
    g.setFont (font);

    for (int i = 0; i < shownValues.size(); ++i)
    {
        const auto prefix = name + "[" + juce::String (i) + "] = ";
        // Measured for each line, since the prefix grows with the index: the value after "[10]"
        // starts further right than after "[9]".
        const auto prefixWidth = (int) std::ceil (font.getStringWidthFloat (prefix));
        const juce::Rectangle<int> line (area.getX(), area.getY() + i * lineHeight, area.getWidth(), lineHeight);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.drawText (prefix, line, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
        g.drawText (shownValues[i].toString(), line.withTrimmedLeft (prefixWidth), juce::Justification::centredLeft, true);
    }
}
} // namespace vexa
