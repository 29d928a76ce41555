/*
 * Shows the live value and the watched properties of a script component in the debugging views.
 * Each body holds its component weakly and asks for it anew on each use, because the component can
 * go while the body is still shown. In the value display the timer reads the value and keeps the
 * flash strength, and paint draws the bar from what the timer left. The property item leaves its
 * values to the child rows, and itself draws the name and reports the size.
 */
#include "ui/debugging/ComponentValueDisplay.h"

#include "core/controller/MainController.h"
#include "scripting/content/ScriptComponent.h"
#include "ui/debugging/VarBodies.h"
#include "ui/style/Fonts.h"

#include <cmath>

namespace vexa
{
namespace
{
// Runs while the base class is being initialised, before the weak reference exists, so it works on
// the raw pointer and gives null without a component or controller.
PooledUIUpdater* updaterOf (ScriptComponent* component)
{
    return component != nullptr && component->getMainController() != nullptr ? component->getMainController()->getGlobalUIUpdater() : nullptr;
}
} // namespace

MapItemWithScriptComponentConnection::MapItemWithScriptComponentConnection (ScriptComponent* shown, int width, int height)
    : SimpleTimer (updaterOf (shown)), preferredWidth (width), preferredHeight (height), component (shown)
{
    setSize (width, height);
}

ScriptComponent* MapItemWithScriptComponentConnection::getComponent() const
{
    // The reference is to the base type, hence the cast back; a cleared reference passes through
    // the cast as null.
    return dynamic_cast<ScriptComponent*> (component.get());
}

//==============================================================================
ComponentValueDisplay::ComponentValueDisplay (ScriptComponent* shown) : MapItemWithScriptComponentConnection (shown, 170, 52) {}

void ComponentValueDisplay::timerCallback()
{
    auto* shown = getComponent();
    auto value = shown != nullptr ? (float) (double) shown->getValue() : 0.0f;

    // A value that is not a number would differ from itself at every tick and never let the flash fade.
    if (! std::isfinite (value))
        value = 0.0f;

    if (value != lastValue)
    {
        lastValue = value;
        alpha = 1.0f;
    }

    // A change is first drawn at 0.95, as the fall is applied in the same tick, and fades over
    // about twenty ticks. The tick that reaches 0 still repaints; after that an unchanged value
    // costs no repaint.
    if (alpha > 0.0f)
    {
        alpha = std::max (0.0f, alpha - 0.05f);
        repaint();
    }
}

// Limited before it becomes an int, which a value far beyond the range would overflow.
int ComponentValueDisplay::getBarWidth() const { return (int) juce::jlimit (8.0f, 39.0f, lastValue * 39.0f); }

void ComponentValueDisplay::paint (juce::Graphics& g)
{
    auto* shown = getComponent();

    if (shown == nullptr)
        return;

    // A border of 8 on each side, with up to 50 on the right for the bar. At 170 by 52 this gives
    // iw 154, ih 36 and cw 50, so the outline starts at x 114, y 19.
    const auto iw = std::max (getWidth() - 16, 0), ih = std::max (getHeight() - 16, 0);
    const auto cw = std::min (iw, 50);

    g.setFont (fonts::regular (14.0f));
    // The cast selects the overload that takes 0 to 255 instead of a fraction; 0xcc is 0.8.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.drawText (shown->getScriptObjectProperty (juce::Identifier ("text")).toString(), 8, 8, iw - cw, ih / 2,
                juce::Justification::centredLeft, true);

    g.setFont (fonts::monospace (14.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawText (shown->getObjectName().toString(), 8, ih / 2 + 8, iw - cw, ih - ih / 2, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white.withAlpha (0.2f + 0.8f * alpha));
    const auto x = (cw - 45) / 2 + iw - cw + 8, y = (ih - 14) / 2 + 8;
    g.drawRoundedRectangle ((float) x, (float) y, 45.0f, 14.0f, 7.0f, 1.0f);
    // Inset by 3 on each side: the widest bar, 39, just fills the outline of 45. The narrowest, 8,
    // equals the bar's height and so shows as a round dot.
    g.fillRoundedRectangle ((float) (x + 3), (float) (y + 3), (float) getBarWidth(), 8.0f, 4.0f);
}

//==============================================================================
ComponentPropertyMapItem::ComponentPropertyMapItem (ScriptComponent* shown, const juce::Array<juce::Identifier>& properties)
    : MapItemWithScriptComponentConnection (shown, 180, 24)
{
    childLayout = Layout::Rows;
    // Leaves room above the rows for the name that paint draws.
    marginTop = 24;
    marginBottom = marginLeft = marginRight = 5;
    childGap = 0;

    for (const auto& id : properties)
    {
        addChildWithPreferredSize (std::make_unique<LiveUpdateVarBody> (
            updaterOf (shown), id,
            [weak = juce::WeakReference<DebugableObjectBase> (shown)] (const juce::Identifier& property)
            {
                // The rows read through their own weak reference, so a tick after the component
                // has gone yields an empty value.
                auto* component = dynamic_cast<ScriptComponent*> (weak.get());
                return component != nullptr ? component->getScriptObjectProperty (property) : juce::var();
            }));
    }
}

// Both measures of the stack hold the margins already.
int ComponentPropertyMapItem::getPreferredWidth() const { return getWidestChildWidth(); }

int ComponentPropertyMapItem::getPreferredHeight() const
{
    // Without a visible row the height is 0 rather than the bare margins, so the name takes no
    // room either.
    for (auto* row : children)
        if (dynamic_cast<const juce::Component*> (row)->isVisible())
            return getStackedChildHeight();

    return 0;
}

void ComponentPropertyMapItem::paint (juce::Graphics& g)
{
    if (auto* shown = getComponent())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        g.setFont (fonts::regular (14.0f));
        g.drawText (shown->getName().toString(), 0, 0, getWidth(), std::min (getHeight(), 28), juce::Justification::centred);
    }
}
} // namespace vexa
