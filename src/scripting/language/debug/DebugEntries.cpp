/*
 * Turns script values into what debugging views show: entries with names, kinds, texts and
 * children, short previews, and copies for a JSON viewer. An entry fetches its value through a
 * getter or from a property and makes children only on request, so a tree grows no further than it
 * is asked for. Children made here refer weakly to their parent and read through its cached value,
 * so once the parent is gone they can fetch nothing but undefined. As values can contain
 * themselves, previews stop one level down, and the recursive walks carry both a depth and a count
 * of steps.
 */
#include "scripting/language/debug/DebugEntries.h"

#include "data/VariantBuffer.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa
{
namespace
{
constexpr auto maxShownSamples = 512, maxShownElements = 128;

// A script value can hold itself, so walks over one are limited.
constexpr auto maxWalkDepth = 16, maxWalkSteps = 100000;

juce::AttributedString toDescription (const juce::String& text)
{
    juce::AttributedString description;

    if (text.isNotEmpty())
        description.append (text, juce::Font (13.0f), juce::Colours::white);

    return description;
}

juce::String qualify (const juce::String& namespaceId, const juce::String& name)
{
    return namespaceId.isEmpty() ? name : namespaceId + "." + name;
}

// The depth belongs to one branch, while stepsLeft is shared by the whole walk, so a value that
// branches widely is bounded as well as a deep one.
juce::var makeViewable (const juce::var& value, int depth, int& stepsLeft)
{
    if (auto* buffer = objectAs<VariantBuffer> (value))
        return buffer->toDebugString();

    if (const auto* debugable = objectAs<DebugableObjectBase> (value))
        return debugable->describeKind() + ": " + debugable->describeValue();

    // The depth is tested first, so a value at depth 16 costs no step. An object that holds itself
    // is entered at depths 0 to 15 and becomes a text at depth 16.
    const auto mayEnter = depth < maxWalkDepth && --stepsLeft > 0;

    if (const auto* elements = value.getArray(); elements != nullptr && mayEnter)
    {
        juce::Array<juce::var> copy;

        for (const auto& element : *elements)
            copy.add (makeViewable (element, depth + 1, stepsLeft));

        return copy;
    }

    if (auto* object = value.getDynamicObject(); object != nullptr && mayEnter)
    {
        const juce::DynamicObject::Ptr copy = new juce::DynamicObject;

        for (const auto& property : object->getProperties())
            copy->setProperty (property.name, makeViewable (property.value, depth + 1, stepsLeft));

        // The var takes its own reference before the local Ptr lets go, which keeps the copy alive
        // past the return.
        return copy.get();
    }

    return value.isObject() || value.isMethod() ? juce::var (value.toString()) : value;
}

// Compares the entry before its children, so a parent wins over a match below it. A null entry
// comes back as null, which callers read as not found.
DebugInformationBase::Ptr findBelow (const DebugInformationBase::Ptr& entry, const DebugableObjectBase* object, int depth, int& stepsLeft)
{
    if (entry == nullptr || entry->getLiveObject() == object)
        return entry;

    // Each child costs one step of the shared budget. Entries at depth 16 are still compared, but
    // not opened.
    for (int i = 0; depth < maxWalkDepth && i < entry->countChildElements() && --stepsLeft > 0; ++i)
        if (auto found = findBelow (entry->getChildElement (i), object, depth + 1, stepsLeft))
            return found;

    return {};
}
} // namespace

juce::String DebugInformation::getKindText() const
{
    // Indexed by Kind, so the order must follow the enum: 4 gives "Globals". The empty text at 6
    // stands for ApiObject and keeps the two kinds after it in place.
    static constexpr const char* texts[] { "Register", "Variables", "Constant",         "InlineFunction", "Globals",
                                           "Callback", "",          "ExternalFunction", "Namespace" };
    // The cast turns a negative kind into a huge index, so this one comparison covers both ends of
    // the table.
    return (size_t) kind < std::size (texts) ? texts[kind] : "";
}

juce::String DebugInformation::getDataTypeText() const { return getScriptValueTypeName (getValueCopy()); }

DebugableObjectInformation::DebugableObjectInformation (DebugableObjectBase* shown, Kind entryKind, const juce::String& owningNamespace,
                                                        const juce::String& descriptionText)
    : DebugInformation (entryKind), object (shown), namespaceId (owningNamespace), description (toDescription (descriptionText))
{
}

juce::String DebugableObjectInformation::getNameText() const
{
    // The object is held weakly. Once it is gone the whole name is empty, without a leftover
    // namespace and dot.
    return object != nullptr ? qualify (namespaceId, object->describeName()) : juce::String();
}

// The getter is called here already, so it must not be empty. Members are initialised in the order
// of their declaration, so getter has to stay declared ahead of cachedValue.
LambdaValueInformation::LambdaValueInformation (Getter valueGetter, juce::String name, juce::String owningNamespace, Kind entryKind,
                                                DebugableObjectBase::Location definition, const juce::String& descriptionText)
    : DebugInformation (entryKind),
      getter (std::move (valueGetter)),
      id (std::move (name)),
      namespaceId (std::move (owningNamespace)),
      description (toDescription (descriptionText)),
      cachedValue (getter()),
      location (std::move (definition))
{
    updateLocationFromValue (location, cachedValue);
}

juce::var LambdaValueInformation::getValueCopy() const
{
    // An undefined answer is fetched again on each call, so an entry made before its value existed
    // picks it up later. Anything else, even void or 0, stays cached until the value text is read.
    if (cachedValue.isUndefined())
        cachedValue = getter();

    return cachedValue;
}

// The var is a temporary, but cachedValue refers to the same object and keeps the pointer valid
// until the cache is replaced.
DebugableObjectBase* LambdaValueInformation::getLiveObject() { return objectAs<DebugableObjectBase> (getValueCopy()); }
juce::String LambdaValueInformation::getNameText() const { return qualify (namespaceId, id); }
// Storing the fresh value also moves the data type and the children on to it, since they read the
// cache.
juce::String LambdaValueInformation::getValueText() const { return getScriptValueText (cachedValue = getter()); }

int LambdaValueInformation::countChildElements() const
{
    const auto value = getValueCopy();

    // A count below 0 falls through to the checks beneath, whereas 0 is final.
    if (const auto* object = objectAs<DebugableObjectBase> (value); object != nullptr && object->getChildCount() >= 0)
        return object->getChildCount();

    // A buffer is listed in full or not at all: 512 samples give 512 children, 513 give none. An
    // array is cut instead, so 200 elements give 128 children.
    if (auto* buffer = objectAs<VariantBuffer> (value))
        return buffer->size() > maxShownSamples ? 0 : buffer->size();

    if (auto* object = value.getDynamicObject())
        return object->getProperties().size();

    return std::min (value.size(), maxShownElements);
}

DebugInformationBase::Ptr LambdaValueInformation::getChildElement (int index)
{
    const auto value = getValueCopy();
    const auto subscript = "[" + juce::String (index) + "]";

    if (auto* object = objectAs<DebugableObjectBase> (value); object != nullptr && index < object->getChildCount())
        return object->getChildElement (index);

    if (objectAs<VariantBuffer> (value) != nullptr)
        return createChild ("%PARENT%" + subscript,
                            [index] (const juce::var& parent)
                            {
                                // The buffer is looked up again on each read, so the child follows
                                // a parent that holds another one by now.
                                auto* buffer = objectAs<VariantBuffer> (parent);

                                if (buffer == nullptr)
                                    return juce::var::undefined();

                                // Past the end of a buffer that has shrunk the child reads 0.0,
                                // which is cached. Undefined, as above, would be asked for again.
                                return juce::isPositiveAndBelow (index, buffer->size()) ? buffer->getSampleAsVar (index) : juce::var (0.0);
                            });

    if (auto* object = value.getDynamicObject(); object != nullptr && juce::isPositiveAndBelow (index, object->getProperties().size()))
    {
        // The index is turned into a name at once. Reading by name keeps the child on its property
        // when others are added or removed before it.
        const auto name = object->getProperties().getName (index);
        return createChild (id + "." + name.toString(),
                            [name] (const juce::var& parent) { return parent.getProperty (name, juce::var::undefined()); });
    }

    // An index past the end gives a void var, as juce::Array returns a default element there.
    if (value.isArray())
        return createChild (id + subscript, [index] (const juce::var& parent)
                            { return parent.isArray() ? (*parent.getArray())[index] : juce::var::undefined(); });

    // Callers get a blank entry here, not null, for instance when a property index is out of
    // range.
    return new DebugInformationBase;
}

DebugInformationBase::Ptr LambdaValueInformation::createChild (const juce::String& childId,
                                                               std::function<juce::var (const juce::var&)> readFromParent)
{
    // The parent answers from its cache. Changes inside the same object show at once, but an
    // object put in its place shows only after the parent has fetched again.
    const auto read = [parent = juce::WeakReference (this), readFromParent]
    { return parent != nullptr ? readFromParent (parent->getValueCopy()) : juce::var::undefined(); };

    return new LambdaValueInformation (read, childId, namespaceId, kind, location);
}

DynamicObjectDebugInformation::DynamicObjectDebugInformation (juce::DynamicObject::Ptr owner, juce::Identifier propertyName, Kind entryKind)
    : DebugInformation (entryKind), holder (std::move (owner)), name (std::move (propertyName))
{
}

juce::var DynamicObjectDebugInformation::getValueCopy() const
{
    return holder != nullptr ? holder->getProperty (name) : juce::var::undefined();
}
juce::String DynamicObjectDebugInformation::getValueText() const
{
    return holder != nullptr ? getScriptValueText (getValueCopy()) : juce::String();
}

DebugableObjectBase* DynamicObjectDebugInformation::getLiveObject()
{
    const auto value = getValueCopy();
    auto* object = value.getDynamicObject();
    // The old wrapper goes even if the property no longer holds an object, so a pointer from an
    // earlier call is dead although this one returns null.
    wrapper = object != nullptr ? std::make_unique<DynamicDebugableObjectWrapper> (object, name, name) : nullptr;
    return wrapper.get();
}

DebugInformationBase& DynamicObjectDebugInformation::getChildLister() const
{
    const auto value = getValueCopy();

    // The lister caches the value that it read when made and would go on listing a replaced
    // object. The types are compared too because var equality converts: 1 equals "1".
    if (childLister == nullptr || ! listedValue.hasSameTypeAs (value) || listedValue != value)
    {
        listedValue = value;
        // Children of the replaced lister refer to it weakly, so they fetch undefined once nothing
        // else holds it.
        childLister = new LambdaValueInformation ([owner = holder, property = name]
                                                  { return owner != nullptr ? owner->getProperty (property) : juce::var::undefined(); },
                                                  name.toString(), {}, kind);
    }

    return *childLister;
}

int DynamicObjectDebugInformation::countChildElements() const
{
    const auto value = getValueCopy();
    // Plain values stop here, so no lister is made for them.
    return value.isObject() || value.isArray() ? getChildLister().countChildElements() : 0;
}

DebugInformationBase::Ptr DynamicObjectDebugInformation::getChildElement (int index)
{
    // Unlike the lister, this answers null for an index out of range.
    return juce::isPositiveAndBelow (index, countChildElements()) ? getChildLister().getChildElement (index) : nullptr;
}

bool DynamicObjectDebugInformation::isShownInWatchTable() const
{
    // The comparison respects case: a property named "Array" is hidden, one named "array" is
    // shown.
    return ! juce::StringArray { "Array", "String", "Buffer", "Libraries" }.contains (name.toString());
}

DebugInformationBase::Ptr createIndexedEntry (AssignableObject& object, int index)
{
    return new LambdaValueInformation (AssignableObject::IndexedValue { &object, index }, "%PARENT%[" + juce::String (index) + "]", {},
                                       DebugInformation::Constant);
}

juce::String getScriptValueTypeName (const juce::var& value)
{
    return objectAs<VariantBuffer> (value) != nullptr ? "Buffer" : getVarTypeName (value);
}

juce::String getScriptValueText (const juce::var& value)
{
    if (const auto* debugable = objectAs<DebugableObjectBase> (value))
        return debugable->describeValue();

    // The text that a var gives of an object is its address, which tells nobody anything.
    if (const auto* buffer = objectAs<VariantBuffer> (value))
        return buffer->toDebugString();

    if (const auto* elements = value.getArray())
        return getArrayPreviewText (*elements);

    if (auto* object = value.getDynamicObject())
        return getObjectPreviewText (*object);

    return value.isObject() ? getScriptValueTypeName (value) : value.toString();
}

namespace
{
constexpr auto maxPreviewedElements = 4;

/** A value inside a preview: what lies deeper is only named, so that a value that holds itself ends. */
juce::String getNestedPreviewText (const juce::var& value)
{
    if (value.isArray())
        return "[...]";

    // Debugable objects pass through even if they are dynamic objects, because they describe
    // themselves in getScriptValueText() without a walk over their members.
    if (value.getDynamicObject() != nullptr && objectAs<DebugableObjectBase> (value) == nullptr)
        return "{...}";

    if (objectAs<VariantBuffer> (value) != nullptr)
        return "Buffer";

    return getScriptValueText (value);
}

// The caller adds the opening bracket. Five elements 1 to 5 leave four in shown, so the result is
// "1, 2, 3, 4, (...)]"; with four the sizes match and only "]" follows. An empty array ends as
// "[]".
juce::String closePreview (const juce::StringArray& shown, int total, const char* end)
{
    return shown.joinIntoString (", ") + (shown.size() == total ? end : juce::String (", (...)") + end);
}
} // namespace

juce::String getArrayPreviewText (const juce::Array<juce::var>& elements)
{
    juce::StringArray shown;

    for (int i = 0; i < std::min (elements.size(), maxPreviewedElements); ++i)
        shown.add (getNestedPreviewText (elements[i]));

    return "[" + closePreview (shown, elements.size(), "]");
}

juce::String getObjectPreviewText (juce::DynamicObject& object)
{
    const auto& properties = object.getProperties();
    juce::StringArray shown;

    for (int i = 0; i < std::min (properties.size(), maxPreviewedElements); ++i)
        shown.add (properties.getName (i).toString() + ": " + getNestedPreviewText (properties.getValueAt (i)));

    return "{" + closePreview (shown, properties.size(), "}");
}

juce::var toViewableForm (const juce::var& value)
{
    // The budget is local, so each call starts with the full number of steps.
    auto stepsLeft = maxWalkSteps;
    return makeViewable (value, 0, stepsLeft);
}

juce::AttributedString createFunctionDescription (const juce::String& comment, const juce::Array<juce::Identifier>& parameters)
{
    const juce::Font heading (14.0f), code (juce::Font::getDefaultMonospacedFontName(), "Regular", 14.0f);

    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.append ("Description: ", heading, juce::Colours::black);
    text.append (comment, juce::Font (13.0f), juce::Colour (0xff333333));
    text.append ("\nParameters: ", heading, juce::Colours::black);

    for (int i = 0; i < parameters.size(); ++i)
    {
        if (i > 0)
            text.append (", ", heading, juce::Colours::black);

        text.append (parameters[i].toString(), code, juce::Colours::darkblue);
    }

    return text;
}

DebugInformationBase::Ptr findDebugInformation (ApiProviderBase& provider, const DebugableObjectBase* object)
{
    // Without the null test, an entry that has no live object would count as a match. The budget
    // is renewed for each top entry, so a huge one cannot use up the search of those after it.
    for (int i = 0; object != nullptr && i < provider.countDebugEntries(); ++i)
        if (auto stepsLeft = maxWalkSteps; auto found = findBelow (provider.getDebugEntry (i), object, 0, stepsLeft))
            return found;

    return {};
}
} // namespace vexa
