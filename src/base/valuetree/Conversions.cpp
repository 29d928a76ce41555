/*
 * Converts between trees and script values in several forms: generic, component, node, JSON and
 * base-64 text. Each form that builds a nested tree from a value does so by recursion and passes
 * an Ancestry down the stack, which ends cycles and excessive depth. The text form is the generic
 * one, packed. On the way back to a value, the generic form turns numeric strings into numbers,
 * while the JSON form and the plain property copies leave values as they are.
 */
#include "base/valuetree/Conversions.h"

#include "base/files/Decoding.h"

#include <charconv>

namespace vexa::ValueTreeConversions
{
namespace
{
const juce::Identifier valueId ("value"), childTypeId ("ChildId"), childrenId ("Children");

/** The containers on the way from a root value down to the one being converted, so that a cycle is noticed. */
struct Ancestry
{
    explicit Ancestry (const juce::var& value, const Ancestry* outer = nullptr)
        : container (value.isArray() ? static_cast<const void*> (value.getArray()) : value.getObject()), parent (outer)
    {
    }

    // Looks only at the ancestors, so one object held by two siblings is converted twice and not
    // taken for a cycle. A value with up to maxNestingDepth ancestors is still converted; a deeper
    // one is cut off, which bounds the recursion for data without a cycle too.
    bool isDeadEnd() const noexcept
    {
        auto depth = 0;

        for (auto* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
            if (ancestor->container == container || ++depth > maxNestingDepth)
                return true;

        return false;
    }

    // The address of the array or object, null for a plain value. Equal contents at different
    // addresses are therefore no cycle.
    const void* container;
    // Points into the calling function's frame, so an Ancestry must not outlive the call that made
    // it.
    const Ancestry* parent;
};

// A value that is no object gives the shared empty set, so callers can loop without a check. The
// reference is into the value's own object, which has to stay alive meanwhile.
const juce::NamedValueSet& getMembers (const juce::var& value)
{
    static const juce::NamedValueSet none;
    auto* object = value.getDynamicObject();
    return object != nullptr ? object->getProperties() : none;
}

const juce::Array<juce::var>& getElements (const juce::var& value)
{
    static const juce::Array<juce::var> none;
    return value.isArray() ? *value.getArray() : none;
}

juce::var makeObject() { return new juce::DynamicObject(); }

bool isContainer (const juce::var& value) { return value.isArray() || value.isObject(); }

bool childrenShareOneType (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (! child.hasType (tree.getChild (0).getType()))
            return false;

    // A tree without children has no type to share.
    return tree.getNumChildren() > 0;
}

// An object cannot have two members of one name, so several children of one type must be elements.
// A single child is ambiguous: it counts as an element only if it has the tree's own type, as
// toTree() gives it. One child "b" in a tree "a" is thus a member.
bool isList (const juce::ValueTree& tree)
{
    return tree.getNumProperties() == 0 && childrenShareOneType (tree)
           && (tree.getNumChildren() > 1 || tree.getChild (0).hasType (tree.getType()));
}

juce::ValueTree toTree (const juce::var& value, const juce::Identifier& type, const Ancestry* parent)
{
    const Ancestry ancestry (value, parent);
    juce::ValueTree tree (type);

    // The cut leaves an empty tree of this type in place of the value.
    if (ancestry.isDeadEnd())
        return tree;

    for (const auto& element : getElements (value))
    {
        // The array [[1, 2]] named N becomes N, in it an element N, in that the inner list N, and
        // there two N with the values 1 and 2. readListElement() relies on this extra level.
        if (element.isArray())
            tree.appendChild ({ type, {}, { toTree (element, type, &ancestry) } }, nullptr);
        else if (element.isObject())
            tree.appendChild (toTree (element, type, &ancestry), nullptr);
        else
            tree.appendChild ({ type, { { valueId, element } } }, nullptr);
    }

    // An array has no members and an object no elements, so at most one of the two loops does
    // anything.
    for (const auto& member : getMembers (value))
    {
        if (isContainer (member.value))
            tree.appendChild (toTree (member.value, member.name, &ancestry), nullptr);
        else
            tree.setProperty (member.name, member.value, nullptr);
    }

    return tree;
}

juce::var readListElement (const juce::ValueTree& element)
{
    // The form toTree() gives a plain element: the property alone, with nothing around it.
    if (element.getNumProperties() == 1 && element.hasProperty (valueId) && element.getNumChildren() == 0)
        return convertStringIfNumeric (element[valueId]);

    // A nested array is written as an element that holds the inner list and nothing else. Read as an object around that
    // list, it would gain a level at every save and load.
    if (const auto inner = element.getChild (0); isList (element) && element.getNumChildren() == 1 && inner.getNumProperties() == 0)
    {
        // isList() is false for a tree without children, so an empty inner array has to be
        // recognised here. Otherwise [[]] would come back holding an object.
        if (inner.getNumChildren() == 0)
            return juce::Array<juce::var>();

        if (isList (inner))
            return makeObjectVarFromValueTree (inner);
    }

    return makeObjectVarFromValueTree (element);
}

juce::ValueTree toComponentTree (const juce::var& value, const Ancestry* parent)
{
    const Ancestry ancestry (value, parent);

    // An entry that is neither object nor array gives an invalid tree and so adds no component.
    if (! isContainer (value) || ancestry.isDeadEnd())
        return {};

    juce::ValueTree tree (value.isArray() ? "ContentProperties" : "Component");
    // Arrays are skipped because "childComponents" is turned into child trees below. Other array
    // members are left out with it.
    copyObjectPropertiesToTree (tree, value, true);

    for (const auto& child : getElements (value.isArray() ? value : value["childComponents"]))
        tree.appendChild (toComponentTree (child, &ancestry), nullptr);

    return tree;
}

juce::ValueTree toNodeTree (const juce::var& value, const Ancestry* parent)
{
    const Ancestry ancestry (value, parent);
    juce::ValueTree node ("Node"), nodes ("Nodes"), parameters ("Parameters");

    if (value.getDynamicObject() == nullptr || ancestry.isDeadEnd())
        return node;

    copyObjectPropertiesToTree (node, value);
    copyObjectPropertiesToTree (parameters, value["Parameters"]);

    // The order of the members is kept as the order of the children, but their names are not
    // stored.
    for (const auto& member : getMembers (value["Nodes"]))
        nodes.appendChild (toNodeTree (member.value, &ancestry), nullptr);

    node.appendChild (nodes, nullptr);
    node.appendChild (parameters, nullptr);
    return node;
}

juce::ValueTree jsonToTree (const juce::var& data, const juce::Identifier& type, const Ancestry* parent)
{
    const Ancestry ancestry (data, parent);
    juce::ValueTree tree (type);

    if (ancestry.isDeadEnd())
        return tree;

    // The presence of "ChildId" alone decides which of the two forms valueTreeToJSON() writes is
    // being read.
    const auto isListForm = data.hasProperty (childTypeId);

    for (const auto& [name, value] : getMembers (data))
    {
        // In the list form each member but the two reserved ones is a property. In the other,
        // plain members are properties, objects are children and arrays are dropped: { "gain": 1,
        // "Filter": { "q": 2 } } gives a property gain and a child Filter.
        if (isListForm ? name != childTypeId && name != childrenId : ! isContainer (value))
            tree.setProperty (name, value, nullptr);
        else if (! isListForm && ! value.isArray())
            tree.appendChild (jsonToTree (value, name, &ancestry), nullptr);
    }

    // The listed objects do not name their type, so without a text in "ChildId" no child can be
    // made.
    if (const auto childType = data[childTypeId].toString(); childType.isNotEmpty())
        for (const auto& child : getElements (data[childrenId]))
            tree.appendChild (jsonToTree (child, childType, &ancestry), nullptr);

    return tree;
}
} // namespace

juce::ValueTree valueTreeFromVar (const juce::var& value, const juce::Identifier& type) { return toTree (value, type, nullptr); }

// Unless the tree is a list, a target that holds no object is left as it was.
void varFromValueTree (juce::var& target, const juce::ValueTree& tree)
{
    if (isList (tree))
    {
        target = juce::Array<juce::var>();

        for (const auto& element : tree)
            target.append (readListElement (element));
    }
    else if (auto* object = target.getDynamicObject())
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
            object->setProperty (tree.getPropertyName (i), convertStringIfNumeric (tree[tree.getPropertyName (i)]));

        for (const auto& child : tree)
            object->setProperty (child.getType(), makeObjectVarFromValueTree (child));
    }
}

juce::var makeObjectVarFromValueTree (const juce::ValueTree& tree)
{
    // Only a starting value: varFromValueTree() replaces the object with an array if the tree is a
    // list.
    auto result = makeObject();
    varFromValueTree (result, tree);
    return result;
}

juce::var convertStringIfNumeric (const juce::var& value)
{
    if (! value.isString())
        return value;

    const auto text = value.toString();

    // A minus counts only in front: taken anywhere, a date such as 2024-01-05 would come back as the number 2024.
    const auto magnitude = text.substring (text.startsWithChar ('-') ? 1 : 0);
    // Only one point is taken out, so 1.5 leaves 15 and passes, while 1.2.3 leaves 12.3 and is
    // refused below.
    const auto digits = magnitude.replaceFirstOccurrenceOf (".", "");

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return value;

    // The two differ only if a point was removed, so the text is a fraction.
    if (digits != magnitude)
        return text.getDoubleValue();

    juce::int64 number = 0;
    const std::string_view characters (text.toRawUTF8());

    // More digits than 64 bits hold are more likely a serial number than a quantity.
    if (std::from_chars (characters.data(), characters.data() + characters.size(), number).ec != std::errc())
        return value;

    constexpr auto limit = std::numeric_limits<int>::max();
    // What an int can hold is returned as an int; 3000000000 stays a 64-bit number. So does
    // -2147483648, which lies just beyond the negated limit.
    return number > limit || number < -limit ? juce::var (number) : juce::var ((int) number);
}

juce::String valueTreeToBase64 (const juce::ValueTree& tree) { return deflateValueTree (tree).toBase64Encoding(); }

juce::String varToBase64ValueTree (const juce::var& value, const juce::Identifier& type)
{
    return valueTreeToBase64 (valueTreeFromVar (value, type));
}

juce::ValueTree valueTreeFromBase64 (const juce::String& text)
{
    const auto block = decodeBase64 (text);
    return block ? inflateValueTree (*block) : juce::ValueTree();
}

// An invalid tree is no list and has no properties, so for a damaged text the new object simply
// stays empty.
juce::var varFromBase64ValueTree (const juce::String& text) { return makeObjectVarFromValueTree (valueTreeFromBase64 (text)); }

juce::ValueTree valueTreeFromDynamicObject (const juce::var& objects, const juce::Identifier& rootType, const juce::Identifier& childType)
{
    juce::ValueTree root (rootType);

    // An element that is no object still gets a child, without properties, so children and
    // elements keep the same positions.
    for (const auto& object : getElements (objects))
    {
        juce::ValueTree child (childType);
        copyObjectPropertiesToTree (child, object);
        root.appendChild (child, nullptr);
    }

    return root;
}

juce::var objectArrayFromTreeChildren (const juce::ValueTree& tree)
{
    juce::Array<juce::var> objects;

    for (const auto& child : tree)
    {
        objects.add (makeObject());
        // The value passed refers to the object that the array holds, so the members arrive there.
        // Children of the child are not copied.
        copyTreePropertiesToObject (child, objects.getLast());
    }

    return objects;
}

void copyTreePropertiesToObject (const juce::ValueTree& tree, const juce::var& target)
{
    if (auto* object = target.getDynamicObject())
        for (int i = 0; i < tree.getNumProperties(); ++i)
            object->setProperty (tree.getPropertyName (i), tree[tree.getPropertyName (i)]);
}

void copyObjectPropertiesToTree (juce::ValueTree& tree, const juce::var& object, bool skipArrays)
{
    for (const auto& member : getMembers (object))
        if (! (skipArrays && member.value.isArray()))
            tree.setProperty (member.name, member.value, nullptr);
}

juce::ValueTree componentTreeFromJSON (const juce::var& value) { return toComponentTree (value, nullptr); }

juce::ValueTree nodeTreeFromObject (const juce::var& value) { return toNodeTree (value, nullptr); }

bool isControlDataTree (const juce::ValueTree& tree) { return tree.hasType ("ControlData"); }

juce::var valueTreeToJSON (const juce::ValueTree& tree)
{
    const auto result = makeObject();
    copyTreePropertiesToObject (tree, result);

    auto& object = *result.getDynamicObject();
    const auto isListForm = childrenShareOneType (tree);
    juce::Array<juce::var> list;

    for (const auto& child : tree)
    {
        if (isListForm && (child.getNumProperties() > 0 || child.getNumChildren() > 0))
            list.add (valueTreeToJSON (child));
        else
            object.setProperty (child.getType(), valueTreeToJSON (child));
    }

    if (isListForm)
    {
        // Stored once for the whole list, because valueTreeToJSON() leaves the type out of each
        // object. jsonToTree() gives it back to every child.
        object.setProperty (childTypeId, tree.getChild (0).getType().toString());
        object.setProperty (childrenId, list);
    }

    return result;
}

juce::ValueTree valueTreeFromJSON (const juce::var& data, const juce::Identifier& type, bool unwrap)
{
    // If the member is missing, the result is an empty tree of the given type.
    return jsonToTree (unwrap ? data[type] : data, type, nullptr);
}
} // namespace vexa::ValueTreeConversions
