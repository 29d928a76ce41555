#pragma once

#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedLookAndFeel.h"
#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/values/ScriptValues.h"

// The one route of every draw operation of the scripted look-and-feels, and the helpers that add their keys.
namespace vexa::ScriptingObjects::LookAndFeelDispatch
{
using Hook = ScriptedLookAndFeel::Hook;

/** Most operations ask whether the function is registered; a few build their draw object whenever there is an object. */
enum class Ask
{
    ifRegistered,
    always
};

inline juce::var area (juce::Rectangle<float> r) { return ApiHelpers::rectangleToVar (r); }
inline juce::var area (juce::Rectangle<int> r) { return ApiHelpers::rectangleToVar (r.toFloat()); }
inline juce::var colour (juce::Colour c) { return (juce::int64) c.getARGB(); }

/** A new script path that holds a copy of the path, for the script of the look's object. */
inline juce::var makePath (const ScriptedLookAndFeel::Laf& laf, const juce::Path& path)
{
    const auto object = laf.getScriptObject();
    auto* copy = new PathObject (object != nullptr ? object->getScriptHost() : nullptr);
    const juce::var held (copy);
    copy->setPath (path);
    return held;
}

/** "bgColour", "itemColour", "itemColour2" and "textColour", for the families whose colours come from what they draw
    rather than from a component. */
inline void putDataColours (juce::DynamicObject& o, juce::Colour bg, juce::Colour item, juce::Colour item2, juce::Colour text)
{
    o.setProperty ("bgColour", colour (bg));
    o.setProperty ("itemColour", colour (item));
    o.setProperty ("itemColour2", colour (item2));
    o.setProperty ("textColour", colour (text));
}

/** [0, 0, width, height] of the component. */
inline juce::var localArea (const juce::Component& c) { return area (c.getLocalBounds()); }

inline void putComponentColours (juce::DynamicObject& o, const juce::Component& c, std::initializer_list<std::pair<const char*, int>> keys)
{
    for (const auto& [key, id] : keys)
        ScriptedLookAndFeel::Laf::putComponentColour (o, key, c, id);
}

/** The custom colours that the wrappers fill from "bgColour", "itemColour", "itemColour2" and "textColour". */
enum CustomColourIds
{
    bgColourId = (int) 0xff123535,
    itemColour1Id = (int) 0xff123533,
    itemColour2Id = (int) 0xff123534,
    textColourId = (int) 0xff123536
};

/** The four keys as controls carry them, "itemColour1" being the first item colour. */
inline void putControlColours (juce::DynamicObject& o, const juce::Component& c)
{
    putComponentColours (o, c, { { "bgColour", bgColourId }, { "itemColour1", itemColour1Id }, { "itemColour2", itemColour2Id }, { "textColour", textColourId } });
}

/** Offers the drawing to the function of the hook, with a draw object that addKeys fills; draws the default when the
    function is missing or did not draw. */
template <typename AddKeys, typename DrawDefault>
void draw (const ScriptedLookAndFeel::Laf& laf, juce::Graphics& g, Hook hook, juce::Component* component, AddKeys&& addKeys,
           DrawDefault&& drawDefault, Ask ask = Ask::ifRegistered)
{
    if (const auto object = ask == Ask::always ? laf.getScriptObject() : laf.findFunction (hook))
    {
        auto* drawObject = new PlainObject();
        const juce::var held (drawObject);
        addKeys (*drawObject);

        if (object->invokeDrawFunction (g, ScriptedLookAndFeel::getName (hook), held, component))
            return;
    }

    drawDefault();
}

/** The result of a value function with a draw object that addKeys fills; void if there is none. */
template <typename AddKeys>
juce::var askValue (const ScriptedLookAndFeel::Laf& laf, Hook hook, AddKeys&& addKeys)
{
    const auto object = laf.findFunction (hook);

    if (object == nullptr)
        return {};

    auto* argument = new PlainObject();
    const juce::var held (argument);
    addKeys (*argument);
    return object->invokeValueFunction (ScriptedLookAndFeel::getName (hook), held);
}
} // namespace vexa::ScriptingObjects::LookAndFeelDispatch
