/*
 * Builds the small components that show what a broadcaster item refers to in the debugger. The
 * item's type or kind selects a registrar, which adds a creator function to a factory; each child
 * value of the item then goes through that factory, and children without a body are dropped.
 * Creators check the shape of their value and return null when it does not fit. The rows for
 * buttons, refreshes and module parameters poll their source on a timer and repaint on a change or
 * while a highlight fades.
 */
#include "ui/debugging/BroadcasterItemBodies.h"

#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "scripting/content/ScriptComponent.h"
#include "scripting/language/values/ScriptValues.h"
#include "ui/debugging/JavascriptCodeEditor.h"
#include "ui/debugging/PrefferedSizeWrapper.h"
#include "ui/debugging/VarBodies.h"
#include "ui/style/Fonts.h"
#include "ui/widgets/editors/ComplexDataEditors.h"

#include <utility>

namespace vexa
{
using ScriptingObjects::ScriptBroadcaster;
using Factory = ComponentWithPreferredSize::BodyFactory;

namespace
{
constexpr juce::uint32 highlightColour = 0xff90ffb1;

// Gives null for a null module or one without a controller, so callers can pass on a reference
// that has expired.
PooledUIUpdater* updaterOf (Processor* module)
{
    return module != nullptr && module->getMainController() != nullptr ? module->getMainController()->getGlobalUIUpdater() : nullptr;
}

ScriptComponent* componentIn (const juce::var& value) { return objectAs<ScriptComponent> (value); }

// Rounds up, so that a fractional width never makes a box narrower than its text. The font must
// stay the one that paintLitBox draws with.
int textWidth (const juce::String& text) { return (int) std::ceil (fonts::monospace (14.0f).getStringWidthFloat (text)); }

/** Full strength on a change, else one step weaker down to none; whether the strength changed. */
bool updateHighlight (float& highlight, bool changed)
{
    const auto before = highlight;
    highlight = changed ? 1.0f : std::max (0.0f, highlight - highlightFallPerTick);
    // A second change at full strength leaves the highlight at 1, yet must still return true, or
    // the new value would not be drawn. Once the highlight rests at 0 the result is false and
    // repainting stops.
    return highlight != before || changed;
}

/** Lights a box with the strength of a highlight, and draws its label over it. */
void paintLitBox (juce::Graphics& g, juce::Rectangle<float> box, float highlight, const juce::String& label,
                  juce::Justification justification)
{
    g.setColour (juce::Colour (highlightColour).withAlpha (0.4f * highlight));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    // The cast picks the overload that takes alpha as a byte, here 204 of 255; the float overloads
    // above expect 0 to 1.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (fonts::monospace (14.0f));
    g.drawText (label, box.reduced (6.0f, 0.0f), justification, true);
}

/** A column of bodies. */
struct RowsBody final : juce::Component, ComponentWithPreferredSize
{
    // The layout mode must be set before children are laid out; both preferred sizes come from the
    // children, so the column grows with its rows.
    RowsBody() { childLayout = Layout::Rows; }

    int getPreferredWidth() const override { return getWidestChildWidth(); }
    int getPreferredHeight() const override { return getStackedChildHeight(); }
    void resized() override { layoutChildren(); }
};

// Like the creators below, it returns null for a value it cannot show, and the caller then makes
// no body for that child.
std::unique_ptr<ComponentWithPreferredSize> makeValueDisplay (juce::Component*, const juce::var& value)
{
    if (auto* component = componentIn (value))
        return std::make_unique<ComponentValueDisplay> (component);

    return nullptr;
}

// Expects an object with a "component" and a "properties" entry. An array, a missing property list
// or a value that holds no component gives no body.
std::unique_ptr<ComponentWithPreferredSize> makePropertyMapItem (juce::Component*, const juce::var& value)
{
    auto* component = value.isObject() && ! value.isArray() ? componentIn (value["component"]) : nullptr;

    if (component == nullptr || ! value.hasProperty ("properties"))
        return nullptr;

    return std::make_unique<ComponentPropertyMapItem> (component, toIdentifierList (value["properties"]));
}

// A visibility source lists its components; their body is the property item of their visibility.
std::unique_ptr<ComponentWithPreferredSize> makeVisibilityItem (juce::Component*, const juce::var& value)
{
    if (auto* component = componentIn (value))
        return std::make_unique<ComponentPropertyMapItem> (component, juce::Array<juce::Identifier> { "visible" });

    return nullptr;
}

std::unique_ptr<ComponentWithPreferredSize> makeRadioButton (juce::Component*, const juce::var& value)
{
    if (auto* component = componentIn (value))
        return std::make_unique<RadioButtonItem> (component);

    return nullptr;
}

// Expects an array of component, time object and type text, in that order. Fewer than three
// entries give no body; further ones are ignored.
std::unique_ptr<ComponentWithPreferredSize> makeRefreshDisplay (juce::Component*, const juce::var& value)
{
    const auto* entry = value.getArray();

    if (entry == nullptr || entry->size() < 3)
        return nullptr;

    auto* component = componentIn ((*entry)[0]);
    // The display keeps a counted reference to this object and reads it without a null check, so a
    // wrong type must be turned away here.
    auto* time = dynamic_cast<ComponentRefreshDisplay::Time*> ((*entry)[1].getObject());

    if (component == nullptr || time == nullptr)
        return nullptr;

    return std::make_unique<ComponentRefreshDisplay> (component, time, (*entry)[2].toString());
}

std::unique_ptr<ComponentWithPreferredSize> makeSpecBox (juce::Component*, const juce::var& value)
{
    if (value.isArray())
        return std::make_unique<ProcessingSpecBox> (value);

    return nullptr;
}

/** The watched modules of a parameter source, by their ids. */
void addModuleParameterRows (ScriptBroadcaster&, const BroadcasterItem& item, Factory& factory)
{
    // A copy of what the creator needs from a listener, so that the creator does not depend on the
    // listener's lifetime. The module is held weakly and may disappear before a row is built.
    struct Watched
    {
        juce::String id;
        juce::WeakReference<Processor> module;
        juce::Array<int> indexes;
    };

    auto* source = dynamic_cast<const ScriptBroadcaster::ModuleParameterListener*> (&item);

    if (source == nullptr)
        return;

    // The creator holds the list through a shared pointer, so copies of the function share one
    // list. It is filled once here; listeners added later are not in it.
    auto watched = std::make_shared<std::vector<Watched>>();

    for (const auto& listener : source->listeners)
        watched->push_back ({ listener->moduleId, listener->module, listener->parameterIndexes });

    factory.addFactoryFunction (
        [watched] (juce::Component*, const juce::var& value) -> std::unique_ptr<ComponentWithPreferredSize>
        {
            const auto id = value["processorId"].toString();

            for (const auto& entry : *watched)
            {
                auto* module = entry.module.get();

                // An entry whose module is gone is skipped, so a later entry with the same id can
                // still match. The first live match wins.
                if (entry.id != id || module == nullptr)
                    continue;

                auto body = std::make_unique<RowsBody>();

                // One row for each watched index: indexes 0 and 3 give two rows. A match without
                // indexes gives an empty column rather than null.
                for (auto index : entry.indexes)
                    body->addChildWithPreferredSize (std::make_unique<ModuleParameterRow> (*module, index));

                return body;
            }

            return nullptr;
        });
}

/** Looks the module up by its id, and shows the editor of its data object of the type before the first ".". */
void addComplexDataEditor (ScriptBroadcaster& broadcaster, const BroadcasterItem&, Factory& factory)
{
    // The controller is captured weakly because the function runs later than this call, and each
    // run checks it again.
    factory.addFactoryFunction (
        [controller = juce::WeakReference<MainController> (broadcaster.getMainController())] (
            juce::Component*, const juce::var& value) -> std::unique_ptr<ComponentWithPreferredSize>
        {
            if (controller == nullptr || ! value.hasProperty ("processorId"))
                return nullptr;

            auto* module = ProcessorHelpers::findProcessorWithId (controller->getMainSynthChain(), value["processorId"].toString());
            auto* holder = dynamic_cast<plyx::ExternalDataHolder*> (module);
            // A type of "A.B" is looked up as "A", and a text without a dot is used whole. An
            // empty name is kept away from the lookup and counts as None.
            const auto typeName = value["type"].toString().upToFirstOccurrenceOf (".", false, false);
            const auto type = typeName.isNotEmpty() ? plyx::ExternalData::getDataTypeFromId (typeName) : plyx::ExternalData::DataType::None;

            // A null holder covers both an id that finds no module and a module that holds no such
            // data, since the cast of null is null.
            if (holder == nullptr || type == plyx::ExternalData::DataType::None)
                return nullptr;

            auto editor = makeEditorComponent (holder->getComplexBaseType (type, (int) value["index"]));

            // The wrapper below is made for this editor base, so a null editor or one of another
            // class must not reach it.
            if (dynamic_cast<ComplexDataUIBase::EditorBase*> (editor.get()) == nullptr)
                return nullptr;

            return std::make_unique<PrefferedSizeWrapper<ComplexDataUIBase::EditorBase, 200, 100>> (std::move (editor));
        });
}

// Gives null for a null module and for a module that is no holder; GotoRow accepts that and its
// button then does nothing.
ApiProviderBase::Holder* holderOf (Processor* module) { return dynamic_cast<ApiProviderBase::Holder*> (module); }

// Each child is one recorded call. Its row shows the call's id and jumps to the location and
// position stored with it.
void addCallSiteRows (ScriptBroadcaster&, const BroadcasterItem&, Factory& factory)
{
    factory.addFactoryFunction (
        [] (juce::Component*, const juce::var& value) -> std::unique_ptr<ComponentWithPreferredSize>
        {
            using Call = ScriptBroadcaster::ScriptCallListener::ScriptCallItem;

            if (auto* call = dynamic_cast<Call*> (value.getObject()))
                return std::make_unique<GotoRow> (call->id.toString(), 24, DebugableObjectBase::Location { call->location, call->position },
                                                  holderOf (call->module.get()));

            return nullptr;
        });
}

// The place is read from the object when the row is made. The holder is captured weakly, so a row
// built after the holder has gone gets null.
void addDebugableObjectRow (ScriptBroadcaster& broadcaster, const BroadcasterItem&, Factory& factory)
{
    factory.addFactoryFunction (
        [holder = juce::WeakReference<ApiProviderBase::Holder> (broadcaster.getScriptProcessor<ApiProviderBase::Holder>())] (
            juce::Component*, const juce::var& value) -> std::unique_ptr<ComponentWithPreferredSize>
        {
            if (auto* object = dynamic_cast<DebugableObjectBase*> (value.getObject()))
                return std::make_unique<GotoRow> (object->describeName(), 28, object->locate(), holder.get());

            return nullptr;
        });
}

/** The object that a script callback was given: an array of plain values element by element, any other value on one line. */
void addTargetObjectBody (ScriptBroadcaster& broadcaster, const BroadcasterItem&, Factory& factory)
{
    factory.addFactoryFunction (
        [module = juce::WeakReference<Processor> (broadcaster.getScriptProcessor<Processor>())] (
            juce::Component*, const juce::var& value) -> std::unique_ptr<ComponentWithPreferredSize>
        {
            // An array such as [1, 2, 3], and also an empty one, gets the element display. One
            // object among the elements sends the whole array on to the single line below.
            if (const auto* array = value.getArray())
                if (std::none_of (array->begin(), array->end(), [] (const juce::var& element) { return element.isObject(); }))
                    return std::make_unique<PrimitiveArrayDisplay> (updaterOf (module.get()), value);

            // A callback that has been given nothing yet gets no body, instead of a line with an
            // empty value.
            if (value.isVoid() || value.isUndefined())
                return nullptr;

            return std::make_unique<SimpleVarBody> (value);
        });
}

using Registrar = void (*) (ScriptBroadcaster&, const BroadcasterItem&, Factory&);

// Wraps a creator that needs neither broadcaster nor item in the signature of a Registrar, so the
// table can hold both sorts as plain function pointers.
template <std::unique_ptr<ComponentWithPreferredSize> (*Create) (juce::Component*, const juce::var&)>
void addCreator (ScriptBroadcaster&, const BroadcasterItem&, Factory& factory)
{
    factory.addFactoryFunction (Create);
}

/** The kinds that have bodies. A source and a target of one kind show their children alike. */
const std::map<juce::String, Registrar>& getKindTable()
{
    // The keys must match the text of getItemKind exactly, spaces included. A kind that is not
    // listed registers nothing, and its children get no special bodies.
    static const std::map<juce::String, Registrar> table {
        { "ComponentValue", addCreator<makeValueDisplay> },
        { "ComponentVisibility", addCreator<makeVisibilityItem> },
        { "ComponentProperties", addCreator<makePropertyMapItem> },
        { "RadioGroup", addCreator<makeRadioButton> },
        { "ModuleParameter", addModuleParameterRows },
        { "ProcessingSpecs", addCreator<makeSpecBox> },
        { "ScriptFunctionCalls", addCallSiteRows },
        { "Script Callback", addTargetObjectBody },
        { "ComponentRefreshItem", addCreator<makeRefreshDisplay> },
    };

    return table;
}
} // namespace

void registerSpecialBodyItems (ScriptBroadcaster& broadcaster, const BroadcasterItem& item, Factory& factory)
{
    // Two kinds are named by the script: a complex-data source by its data type and event, an object's callback by the
    // callback's name.
    if (dynamic_cast<const ScriptBroadcaster::ComplexDataListener*> (&item) != nullptr)
        addComplexDataEditor (broadcaster, item, factory);
    else if (dynamic_cast<const ScriptBroadcaster::DebugableObjectListener*> (&item) != nullptr)
        addDebugableObjectRow (broadcaster, item, factory);
    else if (const auto found = getKindTable().find (item.getItemKind().toString()); found != getKindTable().end())
        found->second (broadcaster, item, factory);
}

std::vector<std::unique_ptr<ComponentWithPreferredSize>> createSpecialBodies (ScriptBroadcaster& broadcaster, const BroadcasterItem& item,
                                                                              juce::Component* root)
{
    // The factory lives only for this call, while the bodies are owned by the caller.
    Factory factory;
    registerSpecialBodyItems (broadcaster, item, factory);
    std::vector<std::unique_ptr<ComponentWithPreferredSize>> bodies;

    // Bodies keep the order of the children, but a child without one leaves no gap, so an index
    // into the result need not be the index of the child.
    for (const auto& child : item.createChildArray())
        if (auto body = factory.create (root, child))
            bodies.push_back (std::move (body));

    return bodies;
}

//==============================================================================
RadioButtonItem::RadioButtonItem (ScriptComponent* button) : MapItemWithScriptComponentConnection (button, 100, 28)
{
    // The state is read here already, so the first tick repaints only if the button has changed
    // since.
    on = button != nullptr && (bool) button->getValue();
}

void RadioButtonItem::timerCallback()
{
    auto* button = getComponent();
    // A component that has gone counts as off. A lit item is therefore repainted once more, and
    // paint then draws nothing.
    const auto nowOn = button != nullptr && (bool) button->getValue();

    if (nowOn != on)
    {
        on = nowOn;
        repaint();
    }
}

void RadioButtonItem::paint (juce::Graphics& g)
{
    if (auto* button = getComponent())
        paintLitBox (g, getLocalBounds().reduced (2).toFloat(), on ? 1.0f : 0.0f,
                     button->getScriptObjectProperty (juce::Identifier ("text")).toString(), juce::Justification::centred);
}

//==============================================================================
ComponentRefreshDisplay::ComponentRefreshDisplay (ScriptComponent* component, juce::ReferenceCountedObjectPtr<Time> refreshTime,
                                                  const juce::String& type)
    : MapItemWithScriptComponentConnection (component, textWidth (type) + 50, 32),
      time (std::move (refreshTime)),
      refreshType (type),
      lastTime (time->lastTime.load())
{
}

void ComponentRefreshDisplay::timerCallback()
{
    // The time is loaded once, so the value compared is the value stored. Several refreshes
    // between two ticks light the box once. The constructor starts from the current time, so a
    // refresh from before the display existed does not light it.
    const auto before = std::exchange (lastTime, time->lastTime.load());

    if (updateHighlight (highlight, before != lastTime))
        repaint();
}

void ComponentRefreshDisplay::paint (juce::Graphics& g)
{
    if (getComponent() != nullptr)
        paintLitBox (g, getLocalBounds().reduced (2).toFloat(), highlight, refreshType, juce::Justification::centred);
}

//==============================================================================
ModuleParameterRow::ModuleParameterRow (Processor& shown, int parameterIndex)
    : SimpleTimer (updaterOf (&shown)),
      module (&shown),
      moduleId (shown.getId()),
      parameterName (shown.getIdentifierForParameterIndex (parameterIndex).toString()),
      index (parameterIndex),
      lastValue (shown.getAttribute (parameterIndex))
{
    // The width is computed from the id and the parameter name, so both must be set by now. They
    // are kept as text, and a later change of the module's id does not show in this row.
    setSize (getPreferredWidth(), 24);
}

// Room is reserved for a value of seven characters, so the row keeps its width while the value
// changes. Of the extra 20 pixels, the box takes 2 and the label's inset 12, which leaves 6 spare;
// a longer value is shortened with an ellipsis.
int ModuleParameterRow::getPreferredWidth() const { return textWidth (moduleId + "." + parameterName + ": 00000.0") + 20; }

juce::String ModuleParameterRow::getText() const
{
    if (module == nullptr)
        return {};

    // Shows the value from the last tick rather than asking the module during painting. With one
    // decimal, 440.01 and 440.02 both read 440.0, yet the step between them still lights the row.
    return moduleId + "." + parameterName + ": " + juce::String (lastValue, 1);
}

void ModuleParameterRow::timerCallback()
{
    auto* shown = module.get();

    // With the module gone there is nothing to poll, and getText gives an empty label from then
    // on.
    if (shown == nullptr)
        return;

    const auto before = std::exchange (lastValue, shown->getAttribute (index));

    if (updateHighlight (highlight, before != lastValue))
        repaint();
}

void ModuleParameterRow::paint (juce::Graphics& g)
{
    paintLitBox (g, getLocalBounds().reduced (1).toFloat(), highlight, getText(), juce::Justification::centredLeft);
}

//==============================================================================
ProcessingSpecBox::ProcessingSpecBox (const juce::var& currentSpecs) : specs (currentSpecs) { setSize (128, 50); }

void ProcessingSpecBox::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (2).toFloat();
    // The box is passed by value, so area is still whole afterwards and can be cut up for the
    // text.
    paintLitBox (g, area, 0.0f, {}, juce::Justification::centred);
    area.reduce (6.0f, 3.0f);
    const auto* list = specs.getArray();
    const auto at = [list] (int index, const char* unit)
    {
        // Indexing a JUCE array past its end gives a void value, which the number test below turns
        // into a dash. So [44100.0, 512] reads "44100 Hz" and "512 samples", and an empty list or
        // a value that is no array reads "-" twice.
        const auto value = list != nullptr ? (*list)[index] : juce::var();
        return value.isDouble() || value.isInt() || value.isInt64() ? juce::String (juce::roundToInt ((double) value)) + unit
                                                                    : juce::String ("-");
    };

    // The first line takes the upper half out of area, so the second must be drawn after it. At a
    // height of 50, each line gets 20 pixels.
    g.drawText (at (0, " Hz"), area.removeFromTop (area.getHeight() / 2), juce::Justification::centredLeft, true);
    g.drawText (at (1, " samples"), area, juce::Justification::centredLeft, true);
}

//==============================================================================
GotoRow::GotoRow (const juce::String& label, int rowHeight, DebugableObjectBase::Location place, ApiProviderBase::Holder* scriptHolder)
    : text (label),
      location (std::move (place)),
      gotoButton ("goto", nullptr, IconPathFactory ({}, { { "goto", "node-goto" } })),
      height (rowHeight),
      holder (scriptHolder)
{
    gotoButton.setTooltip ("Go to the place in the script");
    addAndMakeVisible (gotoButton);

    // A holder that is no editor of its scripts takes nothing.
    gotoButton.onClick = [this]
    {
        // The holder is looked up at the click, not when the row is made, and a null holder fails
        // the cast as well.
        if (auto* hooks = dynamic_cast<ScriptEditorHooks*> (holder.get()))
            hooks->gotoLocation (location);
    };

    // Comes last, because a change of size calls resized, which places the button and needs the
    // height.
    setSize (getPreferredWidth(), height);
}

// Text, then a square for the button as wide as the row is high, then 20 pixels, of which the box
// edge and the label's inset use 14.
int GotoRow::getPreferredWidth() const { return textWidth (text) + height + 20; }

void GotoRow::paint (juce::Graphics& g)
{
    // The box ends where the button's square begins, so a long label is cut off before the icon.
    paintLitBox (g, getLocalBounds().reduced (1).toFloat().withTrimmedRight ((float) height), 0.0f, text, juce::Justification::centredLeft);
}

// Takes the same square that paint leaves free. In a row 24 pixels high, the button is 16 by 16.
void GotoRow::resized() { gotoButton.setBounds (getLocalBounds().removeFromRight (height).reduced (4)); }
} // namespace vexa
