/*
 * Binds one knob to one node parameter in both directions: changes of the parameter's tree move
 * the knob, and the user's edits are written to the tree through the network's undo manager.
 * Further listeners on the whole network's tree notice connections to this parameter that come or
 * go. While a connection drives the parameter, the knob is disabled and a timer polls the live
 * value. The mouse also opens the range editor, the text box and the connection editor, and a drop
 * from another node makes a connection. Handlers fetch the node anew and test it for null.
 */
#include "nodes/editor/ParameterSlider.h"

#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "core/services/PresetHandler.h"
#include "nodes/editor/DspNetworkGraph.h"
#include "nodes/editor/EditorServices.h"
#include "nodes/editor/NodeComponent.h"
#include "nodes/editor/PropertyEditor.h"
#include "nodes/editor/connections/MacroPropertyEditor.h"
#include "nodes/editor/ranges/RangeComponent.h"
#include "nodes/editor/routing/DynamicCableEditor.h"
#include "nodes/graph/compiled/ProjectNodeHolder.h"
#include "nodes/graph/containers/CloneNode.h"
#include "nodes/graph/containers/NodeContainer.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/graph/node/InterpretedNode.h"
#include "nodes/runtime/parameter/CloneHolder.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/content/ScriptComponentEditBroadcaster.h"
#include "ui/widgets/ComponentTree.h"

namespace nodalis
{
namespace
{
/** The clone that the node lies in, counted from 0; -1 outside a clone container. */
int getCloneIndex (NodeBase* node)
{
    auto* clone = node != nullptr ? node->findParentCloneNode() : nullptr;

    if (clone == nullptr)
        return -1;

    // Only the first step of the path names the clone, the later ones lie inside it: a path of 2,
    // 0, 1 gives 2.
    const auto path = clone->getIndexPath (node->getValueTree());
    return path.empty() ? -1 : path.front();
}

// Looks the parameter up by its ID in a list the node creates for this call. An empty result makes
// getTextFromValue write numbers instead of names.
juce::StringArray findValueNames (NodeBase* node, const juce::String& parameterId)
{
    if (node == nullptr)
        return {};

    for (const auto& description : node->createInternalParameterList())
        if (description.getName() == parameterId)
            return description.valueNames;

    return {};
}
} // namespace

ParameterSlider::ParameterIcons::ParameterIcons()
    : vexa::IconPathFactory ("ParameterIcons", { { "range", "node-range" }, { "unscaled", "node-unscaled" }, { "refuse", "node-refuse" } })
{
}

ParameterSlider::RangeButton::RangeButton() : path (ParameterIcons().createPath ("range")) { setRepaintsOnMouseActivity (true); }

void ParameterSlider::RangeButton::paint (juce::Graphics& g)
{
    // The icon is faint (0.05) while the mouse is elsewhere on the knob, clearer on the button and
    // clearest when pressed. At 0 nothing is drawn, but the button still takes clicks.
    auto alpha = 0.0f;

    if (isMouseOver())
        alpha = isMouseButtonDown() ? 0.6f : 0.4f;
    else if (auto* knob = getParentComponent(); knob != nullptr && knob->isMouseOver (true))
        alpha = 0.05f;

    if (alpha == 0.0f)
        return;

    const auto d = isMouseButtonDown() ? 2.0f : 1.0f;
    g.setColour (juce::Colours::white.withAlpha (alpha));
    vexa::fillPathWithin (g, path, getLocalBounds().toFloat().reduced (d));
}

void ParameterSlider::RangeButton::mouseUp (const juce::MouseEvent&)
{
    // False opens a lasting editor; the temporary kind comes from moving over the knob with Alt
    // held.
    if (auto* knob = findParentComponentOfClass<ParameterSlider>())
        knob->showRangeComponent (false);
}

//==============================================================================
ParameterSlider::ParameterSlider (NodeBase* n, int index)
    : SimpleTimer (findUpdater (n), false),
      parameter (n->getParameterAt (index)),
      parameterTree (parameter != nullptr ? parameter->getTreeWithValue() : juce::ValueTree()),
      node (n),
      parameterIndex (index)
{
    jassert (index < n->getNumParameters());
    addAndMakeVisible (rangeButton);

    auto* network = n->getRootNetwork();
    setName (parameterTree["ID"].toString());
    // Only knobs of the network's root node can pass their data to a learn target in mouseDown.
    learnable = network != nullptr && network->getRootNode() == n;
    setTooltip (n->getId() + "." + parameterTree["ID"].toString());

    valueNames = findValueNames (n, parameterTree["ID"].toString());
    unscaled = Parameter::isUnscaled (parameterTree);

    if (network != nullptr)
    {
        // A connection is stored below its source, which may be any node, so the listeners watch
        // the whole network's tree and not just this parameter. "Nodes" is among the types because
        // removing a node takes the connections stored in it along.
        const char* types[] = { "Connections", "ModulationTargets", "Nodes" };

        for (size_t i = 0; i < connectionListeners.size(); ++i)
        {
            connectionListeners[i].setTypeToWatch (types[i]);
            connectionListeners[i].setCallback (network->getValueTree(), vexa::valuetree::AsyncMode::Asynchronous,
                                                [this] (const juce::ValueTree& child, bool added)
                                                { updateOnConnectionChange (child, added); });
        }
    }

    valueListener.setCallback (parameterTree, { "Value" }, vexa::valuetree::AsyncMode::Asynchronous,
                               [this] (const juce::Identifier&, const juce::var& value)
                               {
                                   // Without a notification sliderValueChanged does not run, so a
                                   // value that came from the tree is not written back to it.
                                   setValue ((double) value, juce::dontSendNotification);
                                   refreshLabel();
                                   repaint();
                               });

    rangeListener.setCallback (parameterTree, vexa::ParameterRange::getRangePropertyIds(), vexa::valuetree::AsyncMode::Coalesced,
                               [this] (const juce::Identifier&, const juce::var&) { updateRange(); });

    automationListener.setCallback (parameterTree, { "Automated" }, vexa::valuetree::AsyncMode::Asynchronous,
                                    [this] (const juce::Identifier&, const juce::var&) { checkEnabledState(); });

    addListener (this);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 18);
    setLookAndFeel (&laf);
    // The range has to come before the value, because a JUCE slider clamps a new value to its
    // current range. With the default range of 0 to 10, a stored 440 would end up as 10.
    updateRange();
    setValue ((double) parameterTree["Value"], juce::dontSendNotification);
    refreshLabel();
    checkEnabledState();
    setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    // With the wheel off, the slider passes wheel moves on to its parent.
    setScrollWheelEnabled (false);

    // A new colour makes the label again, with the value in it.
    refreshLabel();
}

ParameterSlider::~ParameterSlider()
{
    // Order matters here: the range editor was given a reference to this knob and must go while
    // the knob is whole, and the look-and-feel is a member that has to be detached before it is
    // destroyed.
    removeListener (this);
    rangeComponent.reset();
    setLookAndFeel (nullptr);
}

void ParameterSlider::showRangeComponent (bool temporary)
{
    // At most one temporary editor should stay open in a graph. The open ones are collected first
    // and closed afterwards, so closing cannot disturb the walk through the components; those
    // already fading are left to finish.
    if (temporary)
        if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
        {
            juce::Array<RangeComponent*> open;
            vexa::collectShowingComponents (open, *graph);

            for (auto* other : open)
                if (other->isTemporary() && ! other->isFadingOut())
                    other->close (true);
        }

    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // Replaces an editor this knob already has. The new one becomes a child of the knob's parent,
    // not of the knob, which is why it gets the knob's bounds in the parent's coordinates. Without
    // a parent none is made.
    rangeComponent = std::make_unique<RangeComponent> (temporary, *this);
    parent->addAndMakeVisible (*rangeComponent);

    rangeComponent->setBounds (getBoundsInParent());
}

void ParameterSlider::releaseRangeComponent (RangeComponent* editor)
{
    // An earlier editor may report back after a new one has replaced it, and must not take the new
    // one down. On a match this deletes the caller, which must not touch its own members
    // afterwards.
    if (rangeComponent.get() == editor)
        rangeComponent.reset();
}

void ParameterSlider::updateRange()
{
    const auto range = vexa::ParameterRange::fromValueTree (parameterTree);
    // An end below the start is raised to it, so 10 to 0 becomes the empty range 10 to 10, which
    // getKnobState draws as a value of 0.
    setRange (range.start, std::max (range.start, range.end), range.interval);
    setSkewFactor (range.skew, false);
    refreshLabel();
    repaint();
}

void ParameterSlider::refreshLabel()
{
    // The label is searched for on each call and not kept, because the slider makes a new one
    // whenever its colours or look-and-feel change.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* label = dynamic_cast<ParameterKnobLookAndFeel::SliderLabel*> (getChildComponent (i)))
            label->updateText();
}

void ParameterSlider::repaintParentGraph()
{
    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this))
        graph->repaint();
}

// The one place that derives the modulated flag, the enabled state and the timer from "Automated",
// so the three cannot disagree. The timer is needed only while a connection drives the value;
// otherwise the value listener reports changes.
void ParameterSlider::checkEnabledState()
{
    modulated = parameter != nullptr && (bool) parameterTree["Automated"];
    setEnabled (! modulated);
    startOrStop (modulated);
    repaintParentGraph();
}

void ParameterSlider::updateOnConnectionChange (const juce::ValueTree& child, bool wasAdded)
{
    // An added node ends here. A removed one goes on, since it may have held the connection that
    // drove this knob.
    if (wasAdded && child.hasType ("Node"))
        return;

    if (matchesConnection (child))
        checkEnabledState();
}

// True for a knob on the root node of a frozen network. Its edits also go to the project node
// holder, and the slider's own value is then the one to display.
bool ParameterSlider::isControllingProjectParameter() const
{
    auto* n = node.get();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    return network != nullptr && network->getRootNode() == n && network->isFrozen();
}

double ParameterSlider::getValueToDisplay() const
{
    if (isControllingProjectParameter() || parameter == nullptr)
        return getValue();

    return parameter->getValue();
}

bool ParameterSlider::matchesConnection (const juce::ValueTree& tree) const
{
    return parameter != nullptr && parameter->matchesConnection (tree);
}

juce::ValueTree ParameterSlider::getConnectionSourceTree() const
{
    return parameter != nullptr ? parameter->findConnectionSource() : juce::ValueTree();
}

juce::Array<juce::ValueTree> ParameterSlider::getSourceParameterTrees (const juce::ValueTree& connection)
{
    // A connection lies in a list, and the list lies in the source, so the source is two levels
    // up. If that is a node, its parameter named "Value" stands for it; when the node has none,
    // the array holds one invalid tree, so a caller has to test the tree and not just the size.
    const auto grandParent = connection.getParent().getParent();

    if (grandParent.hasType ("Parameter"))
        return { grandParent };

    if (grandParent.hasType ("Node"))
        return { grandParent.getChildWithName ("Parameters").getChildWithProperty ("ID", "Value") };

    return {};
}

//==============================================================================
juce::String ParameterSlider::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "Empty";

    // The fraction is cut off, so 1.9 shows the name at index 1. An index outside the list gives
    // an empty string.
    if (! valueNames.isEmpty())
        return valueNames[(int) value];

    // A range of up to 4 gets two decimals, a wider one gets one: 0.25 in 0 to 1, but 440.0 in 20
    // to 20000.
    return juce::String (value, getMaximum() - getMinimum() <= 4.0 ? 2 : 1);
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    if (parameter == nullptr)
        return 0.0;

    // Names are tried first, so one that starts with a digit is not read as a number. The match is
    // exact, including case; other text is parsed by the slider.
    if (const auto index = valueNames.indexOf (text); index != -1)
        return (double) index;

    return juce::Slider::getValueFromText (text);
}

void ParameterSlider::sliderValueChanged (juce::Slider*)
{
    if (parameter == nullptr)
    {
        refreshLabel();
        return;
    }

    auto* n = node.get();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    auto* um = network != nullptr ? network->getUndoManager (false) : nullptr;

    // The test is true only when there is a network, so the pointer can be used directly.
    if (isControllingProjectParameter())
        network->getProjectNodeHolder().setParameter (parameterIndex, (float) getValue());

    // This wakes the value listener, which sets the same value without a notification, and the
    // circle ends there. Without an undo manager the change is made but cannot be undone.
    parameterTree.setProperty ("Value", getValue(), um);
    refreshLabel();
}

void ParameterSlider::sliderDragStarted (juce::Slider*)
{
    // One drag is one step of the undo history.
    if (auto* n = node.get())
        if (auto* network = n->getRootNetwork(); network != nullptr && network->getUndoManager (false) != nullptr)
            network->getUndoManager (false)->beginNewTransaction();

    refreshLabel();
}

void ParameterSlider::sliderDragEnded (juce::Slider*) { refreshLabel(); }

void ParameterSlider::timerCallback()
{
    if (parameter == nullptr)
    {
        // Without a parameter the modulated flag becomes false, which stops this timer.
        checkEnabledState();
        return;
    }

    const auto v = getValueToDisplay();

    // An unchanged value still needs ticks until the flash has faded out.
    if (v == lastDisplayValue && modulationFlash == 0.0f)
        return;

    const auto length = getMaximum() - getMinimum();

    // A move counts as new only above 1% of the range, and the reference value stays put until
    // then, so slow drift adds up. In 0 to 100 with a reference of 50, 50.6 does not flash but
    // 51.2 does. An empty range never flashes.
    if (length > 0.0 && std::abs (v - lastDisplayValue) / length > 0.01)
    {
        lastDisplayValue = v;
        modulationFlash = 1.0f;
        refreshLabel();
    }
    else
        modulationFlash = std::max (0.0f, modulationFlash - 0.08f);

    repaint();
}

//==============================================================================
void ParameterSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (unscaled)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        const auto w = (float) std::min (getWidth(), 10), h = (float) std::min (getHeight(), 10);
        vexa::fillPathWithin (g, icons.createPath ("unscaled"), { (float) getWidth() - w, 0.0f, w, h });
    }

    if (modulated && modulationFlash > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.7f * modulationFlash));
        // The 30.4-pixel ring is centred in the 48-pixel square: (48 - 30.4) / 2 = 8.8. The other
        // numbers repeat those of ParameterKnobLookAndFeel::getKnobArea and have to change with
        // them.
        const auto x = (float) (getWidth() - 48) / 2.0f + 8.8f;
        const auto y = (float) ((std::min (getHeight(), 48) - 48) / 2 + 3) + 8.8f;
        g.drawEllipse (x, y, 30.4f, 30.4f, 4.0f);
    }

    if (dragHoverState != -1)
    {
        g.setColour (juce::Colour (0xff90ffb1));
        g.drawRect (getLocalBounds(), 1);
    }

    // A target that refuses a drag gets no itemDragExit from JUCE, so the flag is cleared here, at
    // the first paint with no mouse button down.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        dragRefused = false;

    if (dragRefused)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        const auto w = (float) std::min (getWidth(), 16), h = (float) std::min (getHeight(), 16);
        vexa::fillPathWithin (g, icons.createPath ("refuse"), { (float) getWidth() - w, 0.0f, w, h });
    }
}

void ParameterSlider::resized()
{
    // On a very small knob the button fills the area within a 2-pixel margin, and the sizes are
    // kept from going negative.
    if (getWidth() < 18 || getHeight() < 18)
        rangeButton.setBounds (2, 2, std::max (0, getWidth() - 4), std::max (0, getHeight() - 4));
    else
        rangeButton.setBounds (2, 2, 14, 14);

    // The canvas puts a cable's end 66 pixels below the knob's top, under its label, which in a node with two rows of
    // knobs is the rim of the knob below. This moves it up onto the bottom of the knob's own 48-pixel square, or of
    // the knob's area where that square is cut off, and above the letters of the label, which reaches into the square.
    const auto knobBottom = std::min ((std::min (getHeight(), 48) - 48) / 2 + 3 + 48, getHeight());
    const auto aboveName =
        (int) std::floor (ParameterKnobLookAndFeel::getNameTop (*this) - vexa::GlobalVexaLookAndFeel::plugOverhang - 0.5f);
    // The lower limit of 6 keeps the cable's end from rising above the knob's top. For a height of
    // 96 knobBottom is 51; if the name allows 47, plugBottom is 47 and the offset 47 - 6 - 66 =
    // -25, which puts the end at 66 - 25 = 41.
    const auto plugBottom = std::max (std::min (6, getHeight()), std::min (knobBottom, aboveName));
    getProperties().set ("circleOffsetY", (double) (plugBottom - 6 - 66));

    juce::Slider::resized();
}

void ParameterSlider::mouseMove (const juce::MouseEvent& e)
{
    // Covers Alt being pressed when the mouse is already on the knob; mouseEnter covers the other
    // case. The null test stops each further move from building the editor again.
    if (e.mods.isAltDown() && rangeComponent == nullptr)
        showRangeComponent (true);
    else
        juce::Slider::mouseMove (e);

    // The icon's strength also depends on the mouse being over the knob, which the button's own
    // mouse events do not report.
    rangeButton.repaint();
}

void ParameterSlider::mouseEnter (const juce::MouseEvent& e)
{
    refreshLabel();

    if (! isEnabled())
        repaintParentGraph();

    if (e.mods.isAltDown() && rangeComponent == nullptr)
        showRangeComponent (true);
    else
        juce::Slider::mouseEnter (e);
}

void ParameterSlider::mouseExit (const juce::MouseEvent& e)
{
    // While showTextBox runs for a shift-click, the label must not be set back to the name.
    if (! textEditing)
        refreshLabel();

    if (! isEnabled())
        repaintParentGraph();

    juce::Slider::mouseExit (e);
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    auto* n = node.get();

    // Passing data to the learn target does not end the press. The cases after it do, in this
    // order: shift, right button, probe mode. Only a press that none of them takes reaches the
    // slider and can start a drag.
    if (learnable && n != nullptr)
        if (auto* controller = findController (n))
            if (auto* editing = controller->getServices().find<vexa::ScriptComponentEditBroadcaster>();
                editing != nullptr && editing->getLearnTarget() != nullptr)
            {
                const auto range = vexa::ParameterRange::fromValueTree (parameterTree);
                vexa::ScriptComponentEditBroadcaster::LearnData data;
                auto* owner = n->getRootNetwork()->getOwner();
                data.processorId = owner != nullptr ? owner->getId() : juce::String();
                data.parameterId = getName();
                data.text = getName();
                data.value = (float) getValue();
                data.min = range.start;
                data.max = range.end;
                data.step = range.interval;
                data.skew = range.skew;
                editing->applyLearnData (data);
            }

    if (e.mods.isShiftDown())
    {
        // The flag covers just the call that opens the editor, and gets its earlier value back
        // instead of a plain false, so nested calls work.
        const auto wasEditing = std::exchange (textEditing, true);
        showTextBox();
        textEditing = wasEditing;
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        if (n != nullptr && parameter != nullptr)
        {
            auto editor = std::make_unique<MacroPropertyEditor> (n, parameterTree, "Connections");
            editor->setName ("Edit Parameter");
            showInZoomableViewport (this, std::move (editor));
        }

        return;
    }

    // In probe mode a press marks or unmarks the parameter and leaves its value alone. A knob
    // driven by a connection is disabled and is not marked.
    if (auto* graph = vexa::findEnclosing<DspNetworkGraph> (this); graph != nullptr && graph->probeMode && isEnabled())
    {
        if (parameter != nullptr)
            parameter->isMarked = ! parameter->isMarked;

        graph->repaint();
        return;
    }

    juce::Slider::mouseDown (e);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e) { juce::Slider::mouseUp (e); }

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // A double click acts only on a knob that a connection drives. On an enabled knob it does
    // nothing, and the slider's own double-click handling is not called either.
    if (isEnabled() || parameter == nullptr)
        return;

    auto* n = node.get();

    if (getCloneIndex (n) > 0)
        if (auto* controller = findController (n))
            vexa::PresetHandler::showMessageWindow (*controller, "Use the first clone",
                                                    "Double click on the first clone parameter to remove the connection",
                                                    vexa::PresetHandler::IconType::Info);

    if (auto* network = n != nullptr ? n->getRootNetwork() : nullptr; network != nullptr && network->getUndoManager (false) != nullptr)
        network->getUndoManager (false)->beginNewTransaction();

    // An empty source takes the connection away. The knob then takes over the parameter's value,
    // without a notification so that sliderValueChanged stays out of it.
    parameter->addConnectionFrom ({});
    setValue (parameter->getValue(), juce::dontSendNotification);
}

//==============================================================================
bool ParameterSlider::isInterestedInDragSource (const SourceDetails& details)
{
    auto* source = details.sourceComponent.get();

    // A knob dragged over itself is turned down without showing the refuse icon.
    if (source == this || source == nullptr)
        return false;

    auto* sourceComponent = vexa::findEnclosing<NodeComponent> (source);
    auto* sourceNode = sourceComponent != nullptr ? sourceComponent->getNode() : nullptr;
    auto* n = node.get();

    // Returns false so that a branch can set the icon and answer in one statement.
    const auto refuse = [this]
    {
        dragRefused = true;
        repaint();
        return false;
    };

    if (sourceNode == nullptr || n == nullptr)
        return refuse();

    // A container's parameter cannot be driven by the container itself or by a node at any depth
    // inside it.
    if (dynamic_cast<NodeContainer*> (n) != nullptr)
        if (sourceNode->getValueTree() == n->getValueTree() || sourceNode->getValueTree().isAChildOf (n->getValueTree()))
            return refuse();

    // Connections are made at the first clone only. Index 0 passes, and so does -1 for a node
    // outside of clones; 1 and above are refused.
    if (getCloneIndex (sourceNode) > 0 || getCloneIndex (n) > 0)
        return refuse();

    if (sourceNode != n)
    {
        // A clone cable sends a value to each clone; it is connected at the first.
        if (auto* modSource = dynamic_cast<ModulationSourceNode*> (sourceNode);
            modSource != nullptr && dynamic_cast<parameter::clone_holder*> (modSource->getParameterHolder()) != nullptr)
            return getCloneIndex (n) == 0 ? true : refuse();

        // Source and target must both lie in clones or both outside; a mixed pair falls through to
        // the refusal at the end.
        const auto sourceInClone = sourceNode->isInsideClone();
        const auto targetInClone = n->isInsideClone();

        // A local cable's strip connects send and receive nodes, and is no source of a value.
        if (sourceInClone == targetInClone)
            return dynamic_cast<cable::dynamic::editor*> (source) == nullptr;
    }

    return refuse();
}

void ParameterSlider::itemDragEnter (const SourceDetails&)
{
    // Any value but -1 makes paint draw the frame around the knob.
    dragHoverState = 1;
    repaint();
}

void ParameterSlider::itemDragExit (const SourceDetails&)
{
    dragRefused = false;
    dragHoverState = -1;
    repaint();
}

void ParameterSlider::itemDropped (const SourceDetails& details)
{
    // Done first, so that no early return below leaves the frame or the refuse icon behind.
    itemDragExit (details);

    auto* n = node.get();

    if (parameter == nullptr || n == nullptr)
        return;

    auto* controller = findController (n);

    if (getCloneIndex (n) > 0)
    {
        if (controller != nullptr)
            vexa::PresetHandler::showMessageWindow (*controller, "Must connect to first clone", "You need to connect the first clone",
                                                    vexa::PresetHandler::IconType::Error);
        return;
    }

    auto* source = details.sourceComponent.get();

    // Compares the enclosing node components, so a drag from another knob or output of the same
    // node is caught too.
    if (source != nullptr && vexa::findEnclosing<NodeComponent> (source) == vexa::findEnclosing<NodeComponent> (this))
    {
        if (controller != nullptr)
            vexa::PresetHandler::showMessageWindow (*controller, "Can't assign to itself", "You cannot modulate the node with itself",
                                                    vexa::PresetHandler::IconType::Error);
        return;
    }

    // Starts a new undo step, so undoing the connection does not also take back the edit before
    // it.
    if (auto* network = n->getRootNetwork(); network != nullptr && network->getUndoManager (false) != nullptr)
        network->getUndoManager (false)->beginNewTransaction();

    // The knob is not disabled here: that follows when the listeners report the new connection or
    // the "Automated" property.
    lastConnectionResult = parameter->addConnectionFrom (details.description);
}
} // namespace nodalis
