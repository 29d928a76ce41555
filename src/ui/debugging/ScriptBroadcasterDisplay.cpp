/*
 * Shows one broadcaster of a script, live, and lets the user send values into it. A timer tick
 * drives it: it looks the broadcaster up again, rebuilds the target rows if they no longer fit,
 * and then refreshes the error line, the value field and the flash before it repaints. Input goes
 * the other way: text committed in the field is parsed and sent as a message, and the buttons act
 * on the broadcaster under its provider's lock. Painting and layout use what the last tick left
 * behind, so a change of the error line or of the rows has to pass through rebuildRows(), which
 * sets the height.
 */
#include "ui/debugging/ScriptBroadcasterDisplay.h"

#include "base/async/Prompts.h"
#include "base/values/Json.h"
#include "core/controller/MainController.h"
#include "scripting/broadcaster/BroadcasterItems.h"
#include "ui/style/Fonts.h"

namespace vexa::ScriptingObjects
{
namespace
{
constexpr juce::uint32 highlightColour = 0xff90ffb1;
constexpr juce::uint32 errorColour = 0xffff7777;
constexpr int errorLineHeight = 24;

// A value that can't be written as JSON makes toJson() throw a string. It is caught here because
// the callers are a timer tick and a paint, and they show empty text instead.
juce::String toSingleLineJson (const juce::var& value)
{
    try
    {
        return toJson (value, true, 15);
    }
    catch (const juce::String&)
    {
        return {};
    }
}
} // namespace

ScriptBroadcaster::Display::Display (ScriptBroadcaster& broadcaster, const juce::String& codeExpression, ApiProviderBase::Holder* holder,
                                     PooledUIUpdater* updater)
    : ComponentForDebugInformation (broadcaster, codeExpression, holder),
      SimpleTimer (updater),
      IconPathFactory (
          "Broadcaster",
          { { "workspace", "tabs" }, { "reset", "rebuild" }, { "breakpoint" }, { "enable", "node-on" }, { "delay", "clock" } }),
      resetButton ("reset", nullptr, *this),
      breakpointButton ("breakpoint", nullptr, *this)
{
    resetButton.setTooltip ("Reset to initial value");
    breakpointButton.setTooltip ("Set a breakpoint when a message is sent");
    breakpointButton.enableToggleMode();
    addAndMakeVisible (resetButton);
    addAndMakeVisible (breakpointButton);

    setName (broadcaster.getObjectName().toString() + ": " + codeExpression);

    valueField.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    valueField.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    valueField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (highlightColour));
    valueField.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (highlightColour));
    valueField.setColour (juce::TextEditor::highlightColourId, juce::Colour (highlightColour));
    valueField.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    valueField.setFont (fonts::monospace (14.0f));
    // The first two flags open the editor on a single or a double click. The last one keeps the
    // text when the focus is lost, so clicking elsewhere commits it and sends it just as the
    // return key does.
    valueField.setEditable (true, true, false);
    valueField.addListener (this);
    addAndMakeVisible (valueField);

    resetButton.onClick = [this] { withBroadcaster ([] (ScriptBroadcaster& shown) { shown.reset(); }); };
    breakpointButton.onClick = [this]
    {
        const auto on = breakpointButton.getToggleState();
        withBroadcaster ([on] (ScriptBroadcaster& shown) { shown.breakpointEnabled = on; });
    };

    // The rows are made from the broadcaster that was passed in, and remembering it afterwards
    // keeps the first tick from building them again.
    rebuildRows();
    shownBroadcaster = &broadcaster;
}

// The ticks have to end before the rows and the field that they touch are destroyed.
ScriptBroadcaster::Display::~Display() { startOrStop (false); }

// The object is looked up anew first, so that a click after a recompile reaches the successor. The
// pointer is then fetched only once the lock is held, and must not be kept beyond the action.
// Without a holder the display's own lock stands in, because the guard needs some lock to refer
// to. If no broadcaster is found, the action is not run.
void ScriptBroadcaster::Display::withBroadcaster (const std::function<void (ScriptBroadcaster&)>& action)
{
    refreshDebugObject();
    auto* holder = getHolder();
    const juce::ScopedReadLock guard (holder != nullptr ? holder->getDebugLock() : ownLock);

    if (auto* shown = getObject<ScriptBroadcaster>())
        action (*shown);
}

// Drops the old rows with their buttons and adds one for each target that exists. A display
// without a broadcaster ends up with no rows.
void ScriptBroadcaster::Display::rebuildRows()
{
    rows.clear();

    if (auto* shown = getObject<ScriptBroadcaster>())
        for (const auto& target : shown->getTargets())
            if (auto* item = target.get())
                addAndMakeVisible (rows.add (new Row (*this, *item)));

    // The 60 pixels hold the 28 of the top strip, a gap of 5 and 27 for the value field. Three
    // targets thus give 84 + 60 = 144, or 168 with the error line.
    setSize (400, 28 * rows.size() + 60 + (errorText.isEmpty() ? 0 : errorLineHeight));
    // setSize() lays out nothing when the size stays the same, as when three targets replace three
    // others, and the new rows would then have no bounds.
    resized();
}

// Called on each tick, and does nothing further unless the text differs from the one on display.
// The error is put behind the id of the item that it belongs to, or behind the item's kind if it
// has no id.
void ScriptBroadcaster::Display::showLastError (const ScriptBroadcaster& shown)
{
    // Read, not listened to: the channel is also told from the audio thread, and this costs the sender nothing.
    const auto [item, message] = shown.errorChannel.getLastValues();
    auto text = message;

    // The item is only compared until it is found among the live ones: the channel keeps it after it has gone.
    const auto isLive = [&shown] (const ItemBase* candidate)
    {
        for (const auto& source : shown.getSources())
            if (source.get() == candidate)
                return true;

        for (const auto& target : shown.getTargets())
            if (target.get() == candidate)
                return true;

        return false;
    };

    if (text.isNotEmpty() && item != nullptr && isLive (item))
        text = (item->metadata.id.isNull() ? item->getItemKind().toString() : item->metadata.id.toString()) + ": " + text;

    if (text == errorText)
        return;

    // True when the line appears as well as when it disappears, since both change the height. One
    // message that replaces another needs no new layout, and the repaint at the end of the tick
    // shows it.
    const auto grows = errorText.isEmpty() != text.isEmpty();
    errorText = text;

    if (grows)
        rebuildRows();
}

// Without a broadcaster the tick ends early and leaves the last values on display, until a later
// tick finds one again.
void ScriptBroadcaster::Display::timerCallback()
{
    refreshDebugObject();
    auto* shown = getObject<ScriptBroadcaster>();

    if (shown == nullptr)
        return;

    // The number of targets tells of added ones. The weak reference turns null when the
    // broadcaster that the rows were made for is gone, which catches a successor with just as many
    // targets, whose rows would otherwise stay "Dangling".
    if ((int) shown->getTargets().size() != rows.size() || shownBroadcaster == nullptr)
        rebuildRows();

    shownBroadcaster = shown;
    showLastError (*shown);

    // A tick must not overwrite what the user is typing.
    if (! valueField.isBeingEdited())
    {
        const auto text = toSingleLineJson (juce::var (shown->getCurrentValues()));
        // The values come as an array, and its outer brackets are left out: "[1, 2]" is shown as
        // "1, 2", and "[]" as nothing. labelTextChanged() puts them back. The text is set without
        // a notification, because that would send the shown values as a new message.
        const auto open = text.indexOfChar ('['), close = text.lastIndexOfChar (']');
        valueField.setText (open >= 0 && close > open ? text.substring (open + 1, close) : juce::String(), juce::dontSendNotification);
    }

    const auto activity = shown->getActivity();
    // Any change of the counter sets the flash to full. After that it fades by a fifth on each
    // tick: 1, 0.8, 0.64 and so on.
    flashAlpha = activity == lastActivity ? flashAlpha * 0.8f : 1.0f;
    lastActivity = activity;
    repaint();
}

// The brackets make one argument list of the text: "1, 2" becomes the array [1, 2], and an empty
// field becomes an empty array. Text that does not parse is never sent. A string thrown while the
// message is sent is reported in the same way as a parse error.
void ScriptBroadcaster::Display::labelTextChanged (juce::Label*)
{
    const auto text = valueField.getText();
    juce::var parsed;
    const auto parse = parseJson ("[" + text + "]", parsed);
    auto* shown = getObject<ScriptBroadcaster>();
    juce::String error;

    if (parse.failed())
        error = parse.getErrorMessage();
    else if (shown != nullptr)
    {
        try
        {
            shown->sendMessageInternal (parsed, false);
        }
        catch (const juce::String& message)
        {
            error = message;
        }
    }

    if (error.isEmpty())
        return;

    // A display whose broadcaster has gone still has the script that made it, to ask for the window.
    auto* controller = shown != nullptr ? shown->getMainController() : nullptr;

    if (auto* owner = dynamic_cast<Processor*> (getHolder()); controller == nullptr && owner != nullptr)
        controller = owner->getMainController();

    if (controller != nullptr)
        controller->getPrompts().showMessage ("Error at evaluating input", error, Prompts::Severity::Error);
}

void ScriptBroadcaster::Display::paint (juce::Graphics& g)
{
    const auto w = getWidth(), t = std::min (getHeight(), 28);
    // A fresh flash has an alpha of 1 * 0.3 * 255, cut to 76, and the next tick paints it with 61.
    // The limits keep the cast to eight bits in range.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) (flashAlpha * 0.3f * 255.0f))));
    g.fillRect (0, 0, w, t);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (fonts::regular (14.0f));
    g.drawText ("Current Value: ", captionArea, juce::Justification::centredRight);

    if (auto* shown = getObject<ScriptBroadcaster>())
    {
        const auto sources = shown->getSources();

        if (! sources.empty())
            if (auto* first = sources.front().get())
                g.drawText ("Source: " + first->getItemKind().toString(), 0, 0, w, t, juce::Justification::centred);
    }

    if (errorText.isNotEmpty())
    {
        g.setColour (juce::Colour (errorColour));
        g.setFont (fonts::monospace (13.0f));
        g.drawText (errorText, errorArea.reduced (4, 0), juce::Justification::centredLeft, true);
    }
}

// The error line is cut from the bottom first, so that it keeps its place when the rows don't fit.
// Each cut is limited to what is left, which keeps small sizes from giving negative bounds.
void ScriptBroadcaster::Display::resized()
{
    auto area = getLocalBounds();
    const auto w = area.getWidth(), t = std::min (area.getHeight(), 28);
    errorArea = errorText.isEmpty() ? juce::Rectangle<int>() : area.removeFromBottom (std::min (area.getHeight(), errorLineHeight));

    resetButton.setBounds (4, 4, std::max (0, std::min (w, 28) - 8), std::max (0, t - 8));
    const auto remaining = w - std::min (w, 28);
    // The button is 20 wide if a full 28 pixels remain beside the reset button, and narrower below
    // that: a width of 40 leaves 12 and gives 4.
    breakpointButton.setBounds (std::min (w, 28) + 4, 4, remaining < 28 ? std::max (0, remaining - 8) : 20, std::max (0, t - 8));
    area.removeFromTop (t);

    for (auto* row : rows)
        row->setBounds (area.removeFromTop (std::min (area.getHeight(), 28)));

    area.removeFromTop (std::min (area.getHeight(), 5));
    // At a width of 400 the caption takes 95 and the gap 5, which leaves 300 for the field.
    captionArea = area.removeFromLeft (std::min (w, 95));
    area.removeFromLeft (std::max (0, std::min (w - 95, 5)));
    valueField.setBounds (area);
}

//==============================================================================
ScriptBroadcaster::Display::Row::Row (Display& display, TargetBase& target)
    : workspaceButton ("workspace", nullptr, display), enableButton ("enable", nullptr, display), item (&target)
{
    enableButton.enableToggleMode();
    // The switch takes its state from the target once, here. From then on a click writes it the
    // other way.
    enableButton.setToggleStateAndUpdateIcon (target.enabled, true);
    addAndMakeVisible (workspaceButton);
    addAndMakeVisible (enableButton);

    if (dynamic_cast<DelayedItem*> (&target) != nullptr)
        delayIcon = display.createPath ("delay");

    // Goes through the weak reference and not the constructor's argument, because the target can
    // be gone by the time of the click.
    enableButton.onClick = [this]
    {
        if (auto* target = item.get())
            target->enabled = enableButton.getToggleState();
    };

    // The target's code is edited where the script is; the button is there to be found.
    workspaceButton.onClick = [] {};
}

juce::String ScriptBroadcaster::Display::Row::getText() const
{
    auto* target = item.get();

    if (target == nullptr)
        return "Dangling";

    const auto& value = target->object;

    if (value.isString())
        return value.toString();

    // Has to come before the JSON test, as such an object counts as an object there too. For a
    // value that holds none, the cast gets null and fails.
    if (auto* debugable = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        return debugable->describeValue();

    if (value.isObject() || value.isArray())
        return toSingleLineJson (value);

    return {};
}

// The display's tick repaints its children with it, and so the colour of the clock follows a
// waiting call without a timer in the row.
void ScriptBroadcaster::Display::Row::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().reduced (1).toFloat();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
    g.setFont (fonts::monospace (14.0f));

    auto area = getLocalBounds();
    const auto h = area.getHeight();
    // Skips the switch at the left. The text of a 400 pixel row then starts at 39, or at 77 behind
    // a clock.
    area.removeFromLeft (std::min (getWidth() - 2, 28) + 1);

    if (! delayIcon.isEmpty())
    {
        const auto box = juce::Rectangle<int> (area.getX() + 3, 4, std::min (area.getWidth(), 28) - 6, h - 6).toFloat();
        // The cast also gives null once the target has gone, and the clock is then drawn dim.
        auto* delayed = dynamic_cast<DelayedItem*> (item.get());
        g.setColour (delayed != nullptr && delayed->hasPendingCall() ? juce::Colour (highlightColour)
                                                                     : juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        fillPathWithin (g, delayIcon, box);
        area.removeFromLeft (std::min (area.getWidth(), 28) + 10);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    area.removeFromLeft (std::min (area.getWidth(), 10));
    g.drawText (getText(), area.withTrimmedRight (std::min (area.getWidth(), 20)), juce::Justification::centredLeft, true);
}

void ScriptBroadcaster::Display::Row::resized()
{
    const auto w = getWidth(), h = getHeight();
    enableButton.setBounds (3, 3, std::max (0, std::min (w - 6, 22)), std::max (0, h - 6));
    workspaceButton.setBounds (w - std::min (w, 28) + 3, 3, std::max (0, std::min (w, 28) - 6), std::max (0, h - 6));
}
} // namespace vexa::ScriptingObjects
