/*
 * Provides the editors of the toggle, resetter, transport, tempo and XY nodes and registers them
 * under their node paths. Most of them poll their node or the clock on the pooled timer, keep the
 * last result and repaint from it. User input goes the other way, as undoable parameter changes.
 * The factories in the registration function choose the object type for a path, and the editors'
 * static casts depend on that choice. Registration also pulls in the combined-parameter and mode
 * editors.
 */
#include "nodes/editor/nodes/ControlNodeEditors.h"

#include "nodes/editor/NodeComponent.h"
#include "core/controller/ControlledObject.h"
#include "core/controller/MainController.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponentTable.h"
#include "nodes/editor/nodes/CombinedParameterEditors.h"
#include "nodes/editor/nodes/HostedObject.h"
#include "nodes/editor/nodes/ModeEditors.h"
#include "nodes/graph/node/NodeBase.h"
#include "nodes/graph/node/Parameter.h"
#include "nodes/library/control/ClockNodes.h"
#include "nodes/library/control/MultiOutputNodes.h"
#include "nodes/library/control/ValueNodes.h"
#include "nodes/runtime/parameter/DynamicList.h"
#include "ui/style/Fonts.h"
#include "ui/style/Icons.h"
#include "ui/style/PathFactory.h"
#include "nodes/runtime/parameter/DynamicParameter.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis::control
{
//==============================================================================
input_toggle_editor::input_toggle_editor (mothernode* object, vexa::PooledUIUpdater* updater, NodeBase& n)
    : NodalisExtraComponent (object, updater), node (&n), dragger (updater)
{
    addAndMakeVisible (dragger);
    setSize (300, 59);
}

// Switches at 0.5, which itself already counts as the second input. Without a node or a parameter
// the first input is reported.
bool input_toggle_editor::isUsingValue1() const
{
    if (auto* n = node.get())
        if (auto* input = n->getNumParameters() > 0 ? n->getParameterAt (0) : nullptr)
            return input->getValue() < 0.5;

    return true;
}

void input_toggle_editor::resized()
{
    auto area = getLocalBounds();
    // At the default height of 59 the handle covers 10 to 34, just above the 25 that paint uses
    // for the bars.
    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    dragger.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 24)));
}

void input_toggle_editor::paint (juce::Graphics& g)
{
    auto strip = getLocalBounds().removeFromBottom (juce::jmin (getHeight(), 25)).toFloat();
    const auto third = strip.getWidth() / 3.0f;
    // The left third stays empty, so the two bars fill the middle and right thirds. At a width of
    // 300 a bar is 94 by 5 after its margins.
    strip.removeFromLeft (third);
    const auto colour = findNodeColourOf (*this, juce::Colour (0xffadadad).withAlpha (getAlpha()));
    const bool first = isUsingValue1();

    for (int i = 0; i < 2; ++i)
    {
        const auto bar = strip.removeFromLeft (third).reduced (3.0f, 10.0f);
        // The comparison is true for bar 0 while the first input is used and for bar 1 otherwise,
        // so exactly one bar is opaque.
        g.setColour (colour.withAlpha ((juce::uint8) ((i == 0) == first ? 0xff : 0x33)));
        g.fillRoundedRectangle (bar, bar.getHeight() / 2.0f);
    }
}

//==============================================================================
resetter_editor::resetter_editor (mothernode* object, vexa::PooledUIUpdater* updater, CountReader reader)
    : NodalisExtraComponent (object, updater), readCount (std::move (reader)), dragger (updater)
{
    // Counted from the node's impulses so far: the graph makes its editors anew at every change of its structure, and a
    // new editor counted from 0 would flash for impulses long past.
    if (auto* o = getObject(); o != nullptr && readCount != nullptr)
        lastCount = readCount (*o);

    addAndMakeVisible (dragger);
    setSize (100, 30);
}

void resetter_editor::resized()
{
    // The flash is placed at the right end: at 100 by 30 it is the 24 by 24 square at (73, 3). The
    // handle covers the whole component, the flash included.
    const auto s = (float) juce::jmin (getWidth(), getHeight());
    flashArea = { getWidth() - s + 3.0f, 3.0f, juce::jmax (0.0f, s - 6.0f), juce::jmax (0.0f, getHeight() - 6.0f) };
    dragger.setBounds (getLocalBounds());
}

void resetter_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    auto* o = getObject();

    if (o == nullptr || readCount == nullptr)
        return;

    const auto count = readCount (*o);
    const auto before = flashAlpha;
    // A new impulse sets the alpha to 0.7; after that it fades by a fifth a tick (0.56, 0.448 and
    // so on) and rests at 0.1 from the ninth tick. Several impulses between two ticks make one
    // flash, as only a difference in the count matters.
    flashAlpha = count != lastCount ? 0.7f : juce::jmax (0.1f, flashAlpha * 0.8f);
    lastCount = count;

    // Once the fade has come to rest the value no longer changes, and the repaints stop until the
    // next impulse.
    if (flashAlpha != before)
        repaint();
}

void resetter_editor::paint (juce::Graphics& g)
{
    const auto colour = findNodeColourOf (*this, juce::Colours::white);
    g.setColour (colour.withAlpha ((juce::uint8) 0x33));
    g.drawEllipse (flashArea.reduced (2.0f), 1.0f);
    // Rounded and limited to a byte before the cast, since withAlpha takes a juce::uint8 here and
    // a larger number would wrap.
    g.setColour (colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (flashAlpha * 255.0f))));
    g.fillEllipse (flashArea.reduced (6.0f));
}

//==============================================================================
TransportDisplay::TransportDisplay (vexa::PooledUIUpdater* updater) : SimpleTimer (updater), dragger (updater)
{
    addAndMakeVisible (dragger);
    setSize (128, 32);
}

void TransportDisplay::resized()
{
    // A square at the left holds the icon and the handle gets the rest: at 128 by 32 the icon is
    // 24 by 24 at (4, 4) and the handle starts at x = 32.
    const auto s = juce::jmin (getWidth(), getHeight());
    iconArea = { 4.0f, 4.0f, (float) juce::jmax (0, s - 8), (float) juce::jmax (0, getHeight() - 8) };
    dragger.setBounds (s, 0, getWidth() - s, getHeight());
    repaint();
}

void TransportDisplay::timerCallback()
{
    vexa::MainController* controller = nullptr;

    // Inside the graph no component is a controlled object, so the node's own network gives the clock there: the display
    // would otherwise stay stopped in the graph for good.
    if (auto* owner = vexa::findEnclosing<vexa::ControlledObject> (this))
        controller = owner->getMainController();
    else if (auto* node = findEnclosingNodeOf (*this))
        controller = findController (node);

    // Without a controller there is no clock to ask, and the icon keeps the last known state.
    if (controller == nullptr)
        return;

    if (const auto nowPlaying = controller->getInternalClock().isPlaying(); nowPlaying != playing)
    {
        playing = nowPlaying;
        repaint();
    }
}

void TransportDisplay::paint (juce::Graphics& g)
{
    // Made afresh for each painting, because scalePath alters the path it is given.
    auto path = vexa::createIcon (playing ? "node-transport-start" : "node-transport-stop");

    if (! vexa::PathFactory::canScalePathToArea (path, iconArea) || iconArea.isEmpty())
        return;

    vexa::PathFactory::scalePath (path, iconArea);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.fillPath (path);
}

//==============================================================================
TempoDisplay::TempoDisplay (vexa::PooledUIUpdater* updater, mothernode* tempoNode)
    : ModulationSourceBaseComponent (updater), node (dynamic_cast<tempo_sync_base*> (tempoNode) != nullptr ? tempoNode : nullptr),
      icon (vexa::createIcon ("node-tempo"))
{
    setSize (200, 40);
}

// The cast cuts off the fraction, so 499.9 reads "499 ms".
juce::String TempoDisplay::getText() const { return juce::String ((int) lastDuration) + " ms"; }

void TempoDisplay::timerCallback()
{
    setColour (0xff123532, findNodeColourOf (*this));
    // The node is held weakly and cast again at each tick; after its deletion the result is null
    // and the display keeps its last text.
    auto* tempo = dynamic_cast<tempo_sync_base*> (node.get());

    if (tempo == nullptr)
        return;

    if (const auto d = tempo->getDisplayTime(); d != lastDuration)
    {
        lastDuration = d;
        repaint();
    }

    // The dot changes at the node's period, as near as the ticks allow.
    if (const auto now = juce::Time::getMillisecondCounter(); lastDuration < (double) (now - lastBlinkTime))
    {
        // Toggles once per elapsed duration, so at 500 ms the dot is on for about 500 ms and off
        // for as long.
        blinkOn = ! blinkOn;
        // The next period counts from this tick and not from the moment it was due. A late tick
        // delays the blinking a little but never causes a burst of toggles to catch up.
        lastBlinkTime = now;
        repaint();
    }
}

void TempoDisplay::paint (juce::Graphics& g)
{
    // At 200 by 40 the pill is 188 by 28. The icon's square takes 28 at its left and the blinking
    // circle 28 at its right, which leaves 132 for the text.
    const auto e = (float) juce::jmax (0, getWidth() - 12), f = (float) juce::jmax (0, getHeight() - 12);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle ({ 6.0f, 6.0f, e, f }, f / 2.0f);

    g.setColour (findNodeColourOf (*this));
    g.setFont (vexa::fonts::bold (14.0f));

    const auto q = juce::jmin (e, f);

    if (const juce::Rectangle<float> iconArea (9.0f, 9.0f, q - 6.0f, f - 6.0f);
        ! iconArea.isEmpty() && vexa::PathFactory::canScalePathToArea (icon, iconArea))
    {
        // The member stays unscaled and a copy is fitted, so repeated painting does not scale an
        // already scaled icon.
        auto p = icon;
        vexa::PathFactory::scalePath (p, iconArea);
        g.fillPath (p);
    }

    const auto r = juce::jmin (e - q, f);
    g.drawText (getText(), juce::Rectangle<float> (6.0f + q, 6.0f, (e - q) - r, f), juce::Justification::centred, true);

    // Circle and dot share this square: at a side of 28 the ring is 16 across and the dot inside
    // it 8.
    const juce::Rectangle<float> square (6.0f + e - r, 6.0f, r, r);
    g.drawEllipse (square.reduced (6.0f), 2.0f);

    if (blinkOn)
        g.fillEllipse (square.reduced (10.0f));
}

//==============================================================================
xy_editor::xy_editor (mothernode* object, vexa::PooledUIUpdater* updater, NodeBase& n) : NodalisExtraComponent (object, updater), node (&n)
{
    if (object != nullptr)
    {
        // The cast is unchecked, so the caller must pass an xy node with a dynamic list as its
        // parameter. The "control.xy" row below does so.
        auto& outputs = static_cast<xy<parameter::dynamic_list>*> (object)->holder;
        xHandle = std::make_unique<parameter::ui::dynamic_list_editor::DragComponent> (&outputs, 0);
        yHandle = std::make_unique<parameter::ui::dynamic_list_editor::DragComponent> (&outputs, 1);

        // The trail starts where the outputs are, not in a corner.
        current = { (float) juce::jlimit (0.0, 1.0, outputs.getLastValue (0)), 1.0f - (float) juce::jlimit (0.0, 1.0, outputs.getLastValue (1)) };

        for (auto* handle : { xHandle.get(), yHandle.get() })
        {
            handle->setTextFunction ([] (int index) { return index == 0 ? "X" : "Y"; });
            addAndMakeVisible (*handle);
        }
    }

    // Comes after the handles are made, because it calls resized, which does nothing while they
    // are missing.
    setSize (200, 210);
}

parameter::ui::dynamic_list_editor::DragComponent* xy_editor::getHandle (int outputIndex) const noexcept
{
    // An index other than 0 or 1 gives null, as do both while the editor has no object.
    return outputIndex == 0 ? xHandle.get() : outputIndex == 1 ? yHandle.get() : nullptr;
}

juce::Rectangle<float> xy_editor::getPadArea() const noexcept
{
    // Leaves 28 at the right for the Y handle and 38 at the bottom for the X handle and a gap of
    // 10. The default 200 by 210 gives a square pad of 170.
    const auto pw = juce::jmax (0, getWidth() - juce::jmin (getWidth(), 28) - 2);
    const auto ph = juce::jmax (0, getHeight() - juce::jmin (getHeight(), 38) - 2);
    return { 1.0f, 1.0f, (float) pw, (float) ph };
}

juce::Rectangle<float> xy_editor::getDotArea (juce::Point<float> p) const noexcept
{
    const auto pad = getPadArea();
    const auto dx = juce::jmin (24.0f, juce::jmax (0.0f, pad.getWidth() - 2.0f));
    const auto dy = juce::jmin (24.0f, juce::jmax (0.0f, pad.getHeight() - 2.0f));
    // The point is a proportion of the dot's travel, not of the pad, so the dot stays inside at 0
    // and 1. In a pad of 170 the travel is 146, and 0.5 puts the left edge at 74 and the centre at
    // 86.
    return { (pad.getWidth() - dx) * p.x + 1.0f, (pad.getHeight() - dy) * p.y + 1.0f, dx, dy };
}

void xy_editor::resized()
{
    if (xHandle == nullptr)
        return;

    const auto w = getWidth();
    const auto c = juce::jmin (w, 28);
    const auto h = getHeight() - juce::jmin (getHeight(), 10);
    const auto row = juce::jmin (h, 28);
    const auto positive = [] (int x) { return juce::jmax (0, x); };

    // Both handles stand 2 clear of their cells. At 200 by 210 the Y handle is 24 by 168 at (174,
    // 2) and the X handle 168 by 24 at (2, 174).
    yHandle->setBounds (w - c + 2, 2, positive (c - 4), positive (h - row - 4));
    xHandle->setBounds (2, h - row + 2, positive (w - c - 4), positive (row - 4));
}

void xy_editor::mouseDrag (const juce::MouseEvent& e)
{
    const auto pad = getPadArea();
    // The inverse of getDotArea: the travel is the pad less the dot's 24, and the 13 below is the
    // pad's offset of 1 plus half a dot. A mouse at x = 86 gives 73 / 146 = 0.5, which puts the
    // dot's centre under the pointer.
    const auto w = pad.getWidth() - 24.0f, h = pad.getHeight() - 24.0f;
    auto* n = node.get();

    // A pad too small to divide by writes nothing rather than a value that is no number.
    if (n == nullptr || w <= 0.0f || h <= 0.0f || n->getNumParameters() < 2)
        return;

    n->getParameterAt (0)->setValueWithUndo (((float) e.x - 13.0f) / w);
    // Flipped, since the mouse's y grows downwards while a higher value belongs at the top.
    n->getParameterAt (1)->setValueWithUndo (1.0f - ((float) e.y - 13.0f) / h);
}

void xy_editor::timerCallback()
{
    NodalisExtraComponent::timerCallback();
    auto* object = getObject();

    if (object == nullptr)
        return;

    auto& outputs = static_cast<xy<parameter::dynamic_list>*> (object)->holder;
    // The old position joins the trail before `current` is replaced below, so the front of the
    // trail is the position of the tick before.
    trail.insert (trail.begin(), current);

    // One point is added a tick, so removing one is enough to hold the length. The oldest sits at
    // the back.
    if ((int) trail.size() > maxTrailLength)
        trail.pop_back();

    current = { (float) juce::jlimit (0.0, 1.0, outputs.getLastValue (0)), 1.0f - (float) juce::jlimit (0.0, 1.0, outputs.getLastValue (1)) };
    // Repaints even when the outputs stand still, because the trail goes on shortening towards the
    // dot.
    repaint();
}

void xy_editor::paint (juce::Graphics& g)
{
    const auto pad = getPadArea();
    const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 0x4c);
    g.setColour (shade);
    g.fillRoundedRectangle (pad, 12.0f);
    g.drawRoundedRectangle (pad, 12.0f, 1.0f);

    const auto pw = pad.getWidth(), ph = pad.getHeight();

    // The centre line starts at 5 and is 8 shorter than the pad; the test leaves it out where that
    // length would not be positive.
    if (ph - 3.0f > 5.0f)
        g.fillRect ((float) (int) (pw / 2.0f + 1.0f), 5.0f, 1.0f, ph - 8.0f);

    if (pw - 3.0f > 5.0f)
        g.fillRect (5.0f, (float) (int) (ph / 2.0f + 1.0f), pw - 8.0f, 1.0f);

    const auto colour = findNodeColourOf (*this);
    const auto dot = getDotArea (current);
    g.setColour (colour);
    g.drawEllipse (dot, 2.0f);
    g.fillEllipse (dot.reduced (4.0f));

    if (trail.empty())
        return;

    const auto centre = dot.getCentre();
    juce::Path p;
    p.startNewSubPath (centre);
    // Finds the trail point farthest from the dot, which becomes the outer end of the gradient.
    // The trail thus fades with distance from the dot and not with age.
    auto farthest = centre;

    for (const auto& point : trail)
    {
        const auto c = getDotArea (point).getCentre();
        p.lineTo (c);

        if (c.getDistanceFrom (centre) > farthest.getDistanceFrom (centre))
            farthest = c;
    }

    const auto rounded = p.createPathWithRoundedCorners (24.0f);
    // The radial gradient runs from half opaque at the dot to fully transparent at the farthest
    // point, so the trail has no hard end.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x80), centre, colour.withAlpha ((juce::uint8) 0), farthest, true));
    g.strokePath (rounded, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
void registerControlNodeEditors()
{
    using Holder = parameter::dynamic_base_holder;

    NodeComponentTable::addRow ({ "control.input_toggle",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      // The cast is unchecked and relies on the node at this path
                                      // being built with the same holder type.
                                      auto* object = static_cast<input_toggle<Holder>*> (node.getObjectPtr());
                                      return std::make_unique<input_toggle_editor> (object, updater, node);
                                  },
                                  {} });

    NodeComponentTable::addRow ({ "control.resetter",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  {
                                      auto* object = static_cast<resetter<Holder>*> (node.getObjectPtr());
                                      // The reader carries the node's concrete type, so
                                      // resetter_editor itself works with a plain mothernode and a
                                      // count.
                                      return std::make_unique<resetter_editor> (
                                          object, updater,
                                          [] (mothernode& m) { return static_cast<resetter<Holder>&> (m).resetCount.load(); });
                                  },
                                  {} });

    // The position within a note length changes when the clock starts, and so shows what the transport does.
    for (const auto* path : { "control.transport", "control.ppq" })
        NodeComponentTable::addRow ({ path,
                                      {},
                                      [] (NodeBase&, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                      { return std::make_unique<TransportDisplay> (updater); },
                                      {} });

    // tempo_sync is passed as a template because the helper looks for its polyphonic forms;
    // TempoDisplay then checks the object against the common base.
    NodeComponentTable::addRow ({ "control.tempo_sync",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<TempoDisplay> (updater, getPolyHostedObject<tempo_sync> (node)); },
                                  {} });

    // The type named here has to stay the one that xy_editor casts to, both in its constructor and
    // in its timer.
    NodeComponentTable::addRow ({ "control.xy",
                                  {},
                                  [] (NodeBase& node, vexa::PooledUIUpdater* updater) -> std::unique_ptr<juce::Component>
                                  { return std::make_unique<xy_editor> (getHostedObject<xy<parameter::dynamic_list>> (node), updater, node); },
                                  {} });

    // Called from here so that a single registration call also brings in the rows of the other two
    // groups.
    registerCombinedParameterEditors();
    registerModeEditors();
}
} // namespace nodalis::control
