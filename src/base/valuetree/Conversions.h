#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Between the trees that hold state and the objects and arrays that scripts work with.

    In the generic form an object's plain members are properties, and its objects and arrays are children named after the
    member. An array named N is a tree of type N with a child of type N for each element; a plain element is that child's
    property "value". An object that holds itself is cut off where the cycle closes.
*/
namespace vexa::ValueTreeConversions
{
/** Anything but an object or an array gives an empty tree. */
juce::ValueTree valueTreeFromVar (const juce::var&, const juce::Identifier& type);

/** A list replaces the value with an array. Any other tree sets members on the object that the value already holds. */
void varFromValueTree (juce::var& target, const juce::ValueTree&);
juce::var makeObjectVarFromValueTree (const juce::ValueTree&);

/** Digits with an optional leading minus and at most one point give a number. Anything else comes back as it is. */
juce::var convertStringIfNumeric (const juce::var&);

/** The text form: JUCE's stream form, deflated, in JUCE's own base-64. */
juce::String valueTreeToBase64 (const juce::ValueTree&);
juce::String varToBase64ValueTree (const juce::var&, const juce::Identifier& type);

/** A damaged text gives an invalid tree, or an empty object. */
juce::ValueTree valueTreeFromBase64 (const juce::String&);
juce::var varFromBase64ValueTree (const juce::String&);

/** A child for each object of the array, with its members as properties, unconverted; and the way back. */
juce::ValueTree valueTreeFromDynamicObject (const juce::var& objects, const juce::Identifier& rootType, const juce::Identifier& childType);
juce::var objectArrayFromTreeChildren (const juce::ValueTree&);

void copyTreePropertiesToObject (const juce::ValueTree&, const juce::var& object);
void copyObjectPropertiesToTree (juce::ValueTree&, const juce::var& object, bool skipArrays = false);

/** "ContentProperties" for an array, and "Component" with its "childComponents" for an object. */
juce::ValueTree componentTreeFromJSON (const juce::var&);

/** A "Node" with the children "Nodes" and "Parameters". */
juce::ValueTree nodeTreeFromObject (const juce::var&);

bool isControlDataTree (const juce::ValueTree&);

/** The JSON form, which leaves the tree's own type out. Children that share one type go into "ChildId" and "Children";
    others become members named after their types.
*/
juce::var valueTreeToJSON (const juce::ValueTree&);

/** With unwrap, the tree's object is the data's member named like the type. */
juce::ValueTree valueTreeFromJSON (const juce::var&, const juce::Identifier& type, bool unwrap = false);
} // namespace vexa::ValueTreeConversions
