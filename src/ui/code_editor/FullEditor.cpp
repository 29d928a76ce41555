/*
 * Keeps the editor, the code map and the fold map in step with two toggle buttons. The buttons'
 * toggle states are the record of what is shown: a click, the keyboard shortcut or a stored option
 * changes a state, and resized() then derives visibility and bounds from it. Options travel as key
 * and value through apply(), both when the constructor replays the settings file and when
 * saveSetting() stores a new value.
 */
#include "ui/code_editor/FullEditor.h"

#include "base/files/SafeFiles.h"
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

namespace vxed
{
FullEditor::FullEditor (TextDocument& document, const juce::File& file)
    : editor (document), codeMap (document), foldMap (document), settingsFile (file)
{
    ids.add ("goggles");
    ids.add ("toc");

    addAndMakeVisible (editor);
    addChildComponent (codeMap);
    addChildComponent (foldMap);

    for (auto* b : { &mapButton, &foldMapButton })
    {
        b->enableToggleMode();
        addAndMakeVisible (*b);
    }

    mapButton.setTooltip ("Show the code map");
    foldMapButton.setTooltip ("Show the outline of the fold ranges");
    // These defaults come before the settings are read, so that a stored EnableMap can still
    // override the first.
    mapButton.setToggleStateAndUpdateIcon (true, true);
    foldMapButton.setToggleStateAndUpdateIcon (false, true);

    // A missing or unreadable file parses to a value without an object, and the defaults stay.
    if (auto stored = juce::JSON::parse (settingsFile); auto* object = stored.getDynamicObject())
        for (auto& p : object->getProperties())
            apply (p.name, p.value);
}

FullEditor::~FullEditor() = default;

void FullEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff282829)); }

// At 1000 by 600 with only the code map shown at width 150, T is 32: the map takes x 850 to 1000
// below y 32, the editor the 850 to its left at full height, and the buttons land at x 954 and
// 922, each 24 square.
void FullEditor::resized()
{
    auto W = getWidth(), H = getHeight();
    auto T = juce::jmin (H, 32);

    codeMap.setVisible (mapButton.getToggleState());
    foldMap.setVisible (foldMapButton.getToggleState());
    editor.getVerticalScrollBar().setVisible (! codeMap.isVisible());
    codeMap.closePreview();

    juce::Rectangle<int> r (0, 0, W, H);

    if (codeMap.isVisible())
    {
        auto m = juce::jmin (W, mapWidth);
        codeMap.setBounds (W - m, T, m, H - T);
        r.removeFromRight (m);
    }

    if (foldMap.isVisible())
    {
        auto f = juce::jmin (foldMap.getBestWidth(), r.getWidth());
        foldMap.setBounds (r.getRight() - f, T, f, H - T);

        // An overlay covers the editor's right part instead of narrowing it, which is why the fold
        // map is raised to the front below.
        if (! foldMapOverlay)
            r.removeFromRight (f);
    }

    editor.setBounds (r);

    auto E = juce::jmax (W - 18, 0);
    auto b1 = juce::jmin (E, T);
    mapButton.setBounds (E - b1 + 4, 4, juce::jmax (b1 - 8, 0), juce::jmax (T - 8, 0));
    auto b2 = juce::jmin (E - b1, T);
    foldMapButton.setBounds (E - b1 - b2 + 4, 4, juce::jmax (b2 - 8, 0), juce::jmax (T - 8, 0));
    foldMap.toFront (false);
    mapButton.toFront (false);
    foldMapButton.toFront (false);
}

void FullEditor::showState (vexa::VexaShapeButton& b, bool on)
{
    b.setToggleStateAndUpdateIcon (on);
    b.refreshButtonColours();
}

void FullEditor::buttonClicked (juce::Button* b)
{
    if (b == &foldMapButton && ! foldMapOverlay && mapButton.getToggleState())
        showState (mapButton, false);

    if (b == &mapButton)
    {
        saveSetting (&mapButton, "EnableMap", mapButton.getToggleState());

        if (foldMapButton.getToggleState())
            showState (foldMapButton, false);
    }

    resized();

    juce::Component* focusTarget = foldMapButton.getToggleState() ? static_cast<juce::Component*> (&foldMap) : &editor;

    // The component may be deleted or hidden within the 100 ms, so the callback holds a safe
    // pointer and checks again.
    juce::Timer::callAfterDelay (100, [safe = juce::Component::SafePointer<juce::Component> (focusTarget)] {
        if (safe != nullptr && safe->isShowing())
            safe->grabKeyboardFocus();
    });

    if (foldMapButton.getToggleState())
    {
        // The map was laid out before it had rows: give it the width of the rows it has now.
        foldMap.rebuild();
        resized();
    }
}

bool FullEditor::keyPressed (const juce::KeyPress& key)
{
    if (! vexa::TopLevelWindowWithKeyMappings::matchesKeyPress (this, key, "show_fold_map"))
        return false;

    // A click at once: the button shows its new state, and this editor and every other listener hear of it.
    juce::ScopedValueSetter<bool> overlay (foldMapOverlay, true);
    // The notice must be synchronous: buttonClicked() has to run while foldMapOverlay is true, and
    // the setter restores the old value on return.
    foldMapButton.setToggleState (! foldMapButton.getToggleState(), juce::sendNotificationSync);
    return true;
}

void FullEditor::saveSetting (juce::Component* source, const juce::Identifier& key, const juce::var& value)
{
    FullEditor* full = nullptr;

    for (auto* c = source != nullptr ? source->getParentComponent() : nullptr; c != nullptr && full == nullptr;
         c = c->getParentComponent())
        full = dynamic_cast<FullEditor*> (c);

    if (full == nullptr)
        return;

    // Reading the file afresh keeps the keys that this call does not touch; content that is not a
    // JSON object gives way to a new one.
    auto stored = juce::JSON::parse (full->settingsFile);

    if (stored.getDynamicObject() == nullptr)
        stored = juce::var (new juce::DynamicObject());

    stored.getDynamicObject()->setProperty (key, value);
    auto text = juce::JSON::toString (stored, false, 15).replace ("\r\n", "\n");
    [[maybe_unused]] auto written = vexa::replaceFileWithText (full->settingsFile, text);

    full->apply (key, value);
}

// Changes the view without writing the file, so that the constructor can use it too; a key not
// listed here has no effect.
void FullEditor::apply (const juce::Identifier& key, const juce::var& value)
{
    if (key == juce::Identifier ("MapWidth"))
    {
        mapWidth = (int) value;
        resized();
    }
    else if (key == juce::Identifier ("EnableMap"))
    {
        if ((bool) value != mapButton.getToggleState())
            showState (mapButton, (bool) value);

        resized();
    }
    else if (key == juce::Identifier ("EnableHover"))
        codeMap.allowHover = (bool) value;
    else if (key == juce::Identifier ("LineBreaks"))
        editor.setLineBreaksEnabled ((bool) value);
    else if (key == juce::Identifier ("AutoAutocomplete"))
        editor.showAutocompleteAutomatically = (bool) value;
    else if (key == juce::Identifier ("ShowStickyLines"))
    {
        editor.showStickyLines = (bool) value;
        editor.translateView (0.0f, 0.0f);
    }
}

juce::Path FullEditor::createPath (const juce::String& name) const
{
    juce::Path p;

    if (name == "goggles")
    {
        // Two lenses joined by a bridge.
        p.addEllipse (0.0f, 20.0f, 40.0f, 40.0f);
        p.addEllipse (60.0f, 20.0f, 40.0f, 40.0f);
        p.addRectangle (38.0f, 34.0f, 24.0f, 8.0f);
        // The bridge runs from x 38 to 62 and so overlaps each lens by up to 2; non-zero winding
        // fills the overlaps, which even-odd would leave as holes.
        p.setUsingNonZeroWinding (true);
    }
    else if (name == "toc")
    {
        // Bullets with lines, the inner ones indented.
        for (int i = 0; i < 4; ++i)
        {
            auto indent = (i == 1 || i == 2) ? 16.0f : 0.0f;
            auto y = (float) i * 24.0f;
            p.addEllipse (indent, y, 12.0f, 12.0f);
            // The width shrinks with the indentation, so that each line ends at x 100: 20 + 80 or
            // 36 + 64.
            p.addRectangle (indent + 20.0f, y + 2.0f, 80.0f - indent, 8.0f);
        }
    }

    return p;
}

void FullEditor::focusOfChildComponentChanged (FocusChangeType)
{
    // The change may also be a loss of focus, so the test makes sure that this editor or a child
    // has it now. A move between two children runs the callback again.
    if (hasKeyboardFocus (true) && onFocusGained)
        onFocusGained();
}
} // namespace vxed
