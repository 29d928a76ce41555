/*
 * Keeps a component's properties in step between a table of cached values and the component's node
 * in the layout tree. Scripts and JSON go through applyProperty, which first carries out what a
 * property stands for, such as connecting a parameter or moving the node, and then stores the
 * value. Storing drops values that equal their default, except for positions, and changes of the
 * node come back through the tree callbacks to refresh the cache and tell the listeners. A
 * property's index is its place in the table, so the order of registration has to match the enum.
 */
#include "base/valuetree/Walks.h"
#include "core/controller/FontRegistry.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/modulators/Modulation.h"
#include "core/services/presets/UserPresetHandler.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "ui/controls/MouseCallbackComponent.h"

namespace vexa
{
namespace
{
/** Unlike var's own comparison, this doesn't take a number for a text that merely reads as it, or true for -1. */
bool isSameValue (const juce::var& a, const juce::var& b)
{
    // Two numbers compare as doubles, so 1 equals 1.0. Otherwise the texts decide: the number 1
    // matches "1" but not "1.0". If the first value is neither a number nor a text, such as an
    // array, nothing matches it.
    if (isNumber (a) && isNumber (b))
        return (double) a == (double) b;

    return (isNumber (a) || a.isString()) && a.toString() == b.toString();
}

// Relies on the four position indexes standing next to each other in the enum, with x first and
// height last.
bool isPositionProperty (int index) noexcept { return index >= ScriptComponent::x && index <= ScriptComponent::height; }
} // namespace

void ScriptComponent::addProperties (std::initializer_list<std::pair<const char*, juce::var>> idsAndDefaults)
{
    // A value already stored in the node wins over the default.
    for (const auto& [id, fallback] : idsAndDefaults)
        properties.push_back ({ id, fallback, propertyTree.getProperty (id, fallback) });
}

// Replaces defaults after addProperties has registered them; the indexes aren't checked. The cache
// is read again because a property missing from the node must now show the new default, while a
// stored one keeps its value.
void ScriptComponent::setDefaults (std::initializer_list<std::pair<int, juce::var>> defaults)
{
    for (const auto& [index, fallback] : defaults)
    {
        properties[(size_t) index].fallback = fallback;
        cacheProperty (index, propertyTree.getProperty (getIdFor (index), fallback));
    }
}

void ScriptComponent::setHidden (std::initializer_list<int> indexes, bool shouldBeHidden)
{
    for (const auto index : indexes)
        properties[(size_t) index].hidden = shouldBeHidden;
}

int ScriptComponent::getPropertyIndex (const juce::Identifier& id) const noexcept
{
    const auto found = std::find_if (properties.begin(), properties.end(), [&] (const Property& property) { return property.id == id; });
    return found != properties.end() ? (int) (found - properties.begin()) : -1;
}

juce::Identifier ScriptComponent::getIdFor (int index) const
{
    return juce::isPositiveAndBelow (index, getNumProperties()) ? properties[(size_t) index].id : juce::Identifier();
}

// An index out of range counts as hidden, which lets toIndex give -1 for unknown names and hidden
// properties alike. While a component is linked, the properties that the link supplies are hidden
// too.
bool ScriptComponent::isPropertyHidden (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumProperties()) || properties[(size_t) index].hidden)
        return true;

    if (getLinkedComponent() == nullptr)
        return false;

    const auto takenOver = getLinkedPropertyDefaults();
    return std::any_of (takenOver.begin(), takenOver.end(), [=] (const auto& linked) { return linked.first == index; });
}

bool ScriptComponent::wasPropertySetByScript (const juce::Identifier& id) const noexcept
{
    // The test comes first because an unknown id has index -1, which must not reach the table.
    return hasProperty (id) && properties[(size_t) getPropertyIndex (id)].setByScript;
}

int ScriptComponent::toIndex (const juce::var& subscript) const
{
    const auto index = getPropertyIndex (toIdentifier (subscript.toString()));
    return isPropertyHidden (index) ? -1 : index;
}

//==============================================================================
juce::var ScriptComponent::getScriptObjectProperty (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumProperties()))
        return {};

    // Copied under the lock, since cacheProperty may swap the value on another thread.
    const std::scoped_lock guard (propertyLock);
    return properties[(size_t) index].current;
}

juce::var ScriptComponent::getScriptObjectProperty (const juce::Identifier& id) const
{
    if (const auto index = getPropertyIndex (id); index >= 0)
        return getScriptObjectProperty (index);

    // An id that isn't registered is looked up in the node, and gives a void value if it isn't
    // there either.
    return propertyTree[id];
}

void ScriptComponent::cacheProperty (int index, juce::var current)
{
    const std::scoped_lock guard (propertyLock);
    // After the swap the parameter holds the old value. It outlives the guard, so the old value is
    // released outside the lock.
    properties[(size_t) index].current.swapWith (current);
}

void ScriptComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A ValueTree also reports changes in its child nodes, hence the comparison: a nested
    // component's "x" must not overwrite this one's. A removed property arrives here as well and
    // falls back to its default.
    if (const auto index = getPropertyIndex (id); index >= 0 && tree == propertyTree)
    {
        cacheProperty (index, tree.getProperty (id, properties[(size_t) index].fallback));
        propertyListeners.call ([index] (PropertyListener& listener) { listener.propertyChanged (index); });
    }
}

void ScriptComponent::valueTreeParentChanged (juce::ValueTree&)
{
    const auto parent = propertyTree.getParent();
    // Remembers the node that getParentScriptComponent searches for. At the top level the parent
    // isn't a "Component", so an empty node is kept and the component has no parent.
    parentNode.set (parent.hasType ("Component") ? parent : juce::ValueTree());
    propertyListeners.call ([] (PropertyListener& listener) { listener.propertyChanged (parentComponent); });
}

// The cache is set directly because a ValueTree reports only values that differ from the stored
// one.
void ScriptComponent::writeThrough (int index, const juce::var& newValue)
{
    cacheProperty (index, newValue);
    propertyTree.setProperty (getIdFor (index), newValue, nullptr);
}

// Stores a value in one of three ways. One that equals the default is removed from the node, so
// with a default of 1.0 writing 1 leaves no entry. Any other is written with the tree's usual
// messages or, without notification, silently. Positions skip the first way and stay in the node
// even at their default.
void ScriptComponent::setScriptObjectProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    if (! juce::isPositiveAndBelow (index, getNumProperties()))
        return;

    const auto& property = properties[(size_t) index];
    const auto shouldNotify = notification != juce::dontSendNotification;

    if (! isPositionProperty (index) && isSameValue (newValue, property.fallback))
    {
        cacheProperty (index, property.fallback);

        propertyTree.removeProperty (property.id, nullptr);

        // Whether or not the tree held it, so that those who listen hear of the default once more.
        if (shouldNotify)
            announceProperty (index);
    }
    else if (shouldNotify)
    {
        writeThrough (index, newValue);
    }
    else
    {
        cacheProperty (index, newValue);
        valuetree::setPropertySilently (propertyTree, property.id, newValue);
    }
}

void ScriptComponent::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, const juce::var& newValue,
                                                                juce::NotificationType notification)
{
    if (const auto index = getPropertyIndex (id); index >= 0)
        applyProperty (index, newValue, notification);
}

// Carries out a property's effect before storing it. If the link or the move is refused, it
// returns early, and both the cache and the node keep the old value.
void ScriptComponent::applyProperty (int index, const juce::var& newValue, juce::NotificationType notification)
{
    // Read before the store below overwrites it, so that the end of the method can tell a real
    // change.
    const auto wasVisible = (bool) getScriptObjectProperty (visible);

    switch (index)
    {
        // The first option name gives -1 and the second gives 0.
        case macroControl: macroIndex = getMacroOptionNames().indexOf (newValue.toString()) - 1; break;
        case automationID: connectToAutomation (newValue.toString()); break;
        case processorId: connectToModule (newValue.toString()); break;
        case parameterId: connectToParameter (newValue.toString()); break;

        case linkedTo:
            if (newValue.isObject())
                reportSoftError ("You must specify the unique component name, not the object itself");

            if (! linkTo (newValue.toString()))
                return;

            break;

        case parentComponent:
            if (newValue.isObject())
                reportSoftError ("You must specify the unique component name, not the object itself");

            if (! moveUnder (newValue.toString()))
                return;

            break;

        default: break;
    }

    setScriptObjectProperty (index, newValue, notification);

    if (index == visible && wasVisible != (bool) newValue)
        repaintWithDescendants();
}

// Moves the node together with its children, and returns false without touching the tree if the
// move can't be made. An empty name means the top level of the content.
bool ScriptComponent::moveUnder (const juce::String& newParentName)
{
    // A child panel has no place in the layout.
    if (getContent() == nullptr || componentName.isNull())
        return false;

    auto newParent = newParentName.isEmpty() ? content->getContentProperties() : content->findComponentTree (newParentName);

    if (! newParent.isValid())
    {
        reportSoftError ("parentComponent " + newParentName + " can't be found");
        return false;
    }

    // Putting a node under itself or one of its own descendants would cut the branch off from the
    // layout in a loop.
    if (valuetree::isDescendantOrSelf (newParent, propertyTree))
    {
        reportSoftError (newParentName + " is a child component of " + componentName.toString());
        return false;
    }

    // A node that is already in place keeps its position among its siblings; a moved one goes to
    // the end. It has to leave the old parent first, as a ValueTree node can have only one.
    if (auto oldParent = propertyTree.getParent(); oldParent != newParent)
    {
        oldParent.removeChild (propertyTree, nullptr);
        newParent.appendChild (propertyTree, nullptr);
    }

    return true;
}

void ScriptComponent::setPropertiesFromJSON (const juce::var& object, bool isFromScript)
{
    auto* source = object.getDynamicObject();

    if (source == nullptr)
        return;

    // Can only switch recording off for this call, not on, and the previous state returns on every
    // way out.
    const juce::ScopedValueSetter recording (recordsScriptChanges, recordsScriptChanges && isFromScript);

    const auto apply = [&] (int index)
    {
        if (auto& property = properties[(size_t) index]; source->hasProperty (property.id))
        {
            // Once set, the mark survives later calls that don't record.
            property.setByScript |= recordsScriptChanges;
            applyProperty (index, juce::var (source->getProperty (property.id)), juce::sendNotification);
        }
    };

    const auto isPriority = [this] (int index) { return std::ranges::find (priorityProperties, index) != priorityProperties.end(); };

    // Priority properties go first, in their own order; the second loop skips them, so none is
    // applied twice.
    for (const auto index : priorityProperties)
        if (juce::isPositiveAndBelow (index, getNumProperties()))
            apply (index);

    for (int i = 0; i < getNumProperties(); ++i)
        if (! isPriority (i))
            apply (i);
}

//==============================================================================
void ScriptComponent::set (const juce::String& name, const juce::var& newValue)
{
    const auto index = getPropertyIndex (toIdentifier (name));

    if (index < 0)
        return reportSoftError ("the property doesn't exist");

    properties[(size_t) index].setByScript = true;
    // While the script initialises, values are stored silently; afterwards a change is announced
    // at once.
    applyProperty (index, newValue, isInitialising() ? juce::dontSendNotification : juce::sendNotification);
}

juce::var ScriptComponent::get (const juce::String& name) const
{
    const auto id = toIdentifier (name);

    if (hasProperty (id))
        return getScriptObjectProperty (id);

    // The node may hold entries that were never registered as properties; only a name missing from
    // both is an error.
    if (id.isNull() || ! propertyTree.hasProperty (id))
    {
        reportSoftError ("Property " + name + " not found.");
        return {};
    }

    return propertyTree[id];
}

juce::var ScriptComponent::getAllProperties() const
{
    juce::Array<juce::var> ids;

    for (int i = 0; i < getNumProperties(); ++i)
        if (! isPropertyHidden (i))
            ids.add (getIdFor (i).toString());

    return ids;
}

// Opaque red, 0xFFFF0000, is stored as -65536. The index counts from bgColour up to textColour,
// which must stay contiguous in the enum; others are ignored.
void ScriptComponent::setColour (int colourIndex, juce::int64 argb)
{
    // A script writes a colour as 0xAARRGGBB, which is past the int range once its alpha passes 0x7F: its low 32 bits
    // are the colour, stored as the signed value.
    if (colourIndex >= 0 && colourIndex <= textColour - bgColour)
        writeThrough (bgColour + colourIndex, (juce::int64) (juce::int32) (juce::uint32) argb);
}

// Each number is written and announced by itself, so a listener can see the new x together with
// the old width.
void ScriptComponent::setPosition (int newX, int newY, int newWidth, int newHeight)
{
    for (const auto& [index, number] : { std::pair { x, newX }, { y, newY }, { width, newWidth }, { height, newHeight } })
        writeThrough (index, number);
}

// Marks both coordinates as set by the script and moves without notification, unlike setPosition.
void ScriptComponent::moveTo (int newX, int newY)
{
    for (const auto& [index, number] : { std::pair { x, newX }, { y, newY } })
    {
        properties[index].setByScript = true;
        setScriptObjectProperty (index, number, juce::dontSendNotification);
    }
}

// Rewrites the listed properties as doubles throughout the layout, without adding missing ones.
// Identifiers are case-sensitive, which is why both spellings of the font size are listed.
void ScriptComponent::convertNumericProperties (juce::ValueTree& layout)
{
    for (const auto* id : { "x",
                            "y",
                            "width",
                            "height",
                            "min",
                            "max",
                            "stepSize",
                            "middlePosition",
                            "defaultValue",
                            "numStrips",
                            "scaleFactor",
                            "mouseSensitivity",
                            "radioGroup",
                            "fontSize",
                            "FontSize",
                            "sliderAmount",
                            "alpha",
                            "offset",
                            "scale",
                            "borderSize",
                            "borderRadius" })
    {
        if (layout.hasProperty (id))
            layout.setProperty (id, (double) toNormalFloat (layout[id]), nullptr);
    }

    // The copy is a handle to the same node, so the change reaches the layout itself.
    for (auto child : layout)
        convertNumericProperties (child);
}

//==============================================================================
juce::StringArray ScriptComponent::getOptionsFor (const juce::Identifier& id) const
{
    const auto index = getPropertyIndex (id);
    juce::StringArray options;

    if (getContent() == nullptr)
        return options;

    if (index == macroControl)
        return getMacroOptionNames();

    if (index == parentComponent || index == linkedTo)
    {
        options.add ({});

        for (const auto& earlier : content->getComponents())
        {
            // Stops at this component, so neither itself nor a later one is offered. For links,
            // the object name must match too.
            if (earlier == this)
                break;

            if (index == parentComponent || earlier->getObjectName() == getObjectName())
                options.add (earlier->getName().toString());
        }
    }
    else if (index == automationID)
    {
        options.add ({});
        options.addArray (controller->getUserPresetHandler().getCustomAutomationIds());
    }
    else if (index == processorId)
    {
        options = ProcessorHelpers::getListOfAllConnectableProcessors (&getOwner()->asProcessor());
        options.add ("GlobalCable");
    }
    else if (const auto* module = getConnectedProcessor(); index == parameterId && module != nullptr)
    {
        // These entries come before the module's own parameters: its attribute 0 is at position 2,
        // or at 3 for a Modulation.
        options = { "Bypass", "Enabled" };

        if (dynamic_cast<const Modulation*> (module) != nullptr)
            options.add ("Intensity");

        for (int i = 0; i < module->getNumAttributes(); ++i)
            options.add (module->getIdentifierForParameterIndex (i).toString());
    }
    else if (const auto& getCableIds = content->getFactories().getCableIds; index == parameterId && usesGlobalCable && getCableIds)
    {
        options = getCableIds();
    }

    return options;
}

// Blank lines are dropped, so "A\n\nB" gives "A" and "B", and an entry's position counts only the
// remaining lines.
juce::StringArray ScriptComponent::getLinesOf (int index) const
{
    auto lines = juce::StringArray::fromTokens (getScriptObjectProperty (index).toString(), "\n", "");
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray ScriptComponent::getFontNames() const
{
    juce::StringArray names { "Default", "Oxygen", "Source Code Pro" };
    controller->getFonts().getAllFontNames (names);
    names.addArray (juce::Font::findAllTypefaceNames());
    return names;
}

// These are the styles of Arial, whichever typeface the component uses.
juce::StringArray ScriptComponent::getFontStyles() { return juce::Font::findAllTypefaceStyles ("Arial"); }

juce::StringArray ScriptComponent::getMouseCallbackLevels() { return MouseCallbackComponent::getCallbackLevels(); }
} // namespace vexa
