#pragma once

#include "base/debug/ApiProviderBase.h"
#include "scripting/language/objects/ObjectInterfaces.h"

namespace vexa
{
/** An entry of the interpreter. Entries take no locks, and keep nothing alive but the last value that they read. */
class DebugInformation : public DebugInformationBase
{
public:
    enum Kind
    {
        Register = 0,
        Variables = 1,
        Constant = 2,
        InlineFunction = 3,
        Globals = 4,
        Callback = 5,
        ApiObject = 6,
        ExternalFunction = 7,
        Namespace = 8
    };

    explicit DebugInformation (Kind entryKind) : kind (entryKind) {}

    virtual juce::var getValueCopy() const { return juce::var::undefined(); }

    int getEntryType() const override { return kind; }
    juce::String getKindText() const override;
    juce::String getDataTypeText() const override;
    juce::String getCodeExpression() const override { return getNameText(); }

protected:
    const Kind kind;
};

/** Shows an object that it holds weakly. */
class DebugableObjectInformation final : public DebugInformation
{
public:
    DebugableObjectInformation (DebugableObjectBase*, Kind, const juce::String& namespaceId = {}, const juce::String& description = {});

    const DebugableObjectBase* getDescribedObject() const override { return object; }
    DebugableObjectBase* getLiveObject() override { return object; }

    juce::String getNameText() const override;
    juce::String getKindText() const override { return object != nullptr ? object->describeKind() : juce::String(); }
    juce::String getValueText() const override { return object != nullptr ? object->describeValue() : juce::String(); }
    juce::AttributedString getRichDescription() const override { return description; }
    bool isShownInWatchTable() const override { return object != nullptr && object->showsInWatchTable(); }

private:
    const juce::WeakReference<DebugableObjectBase> object;
    const juce::String namespaceId;
    const juce::AttributedString description;
};

/** Shows what a function returns. It asks again for the value text, and for as long as the answer is undefined. */
class LambdaValueInformation final : public DebugInformation
{
public:
    using Getter = std::function<juce::var()>;

    LambdaValueInformation (Getter, juce::String id, juce::String namespaceId, Kind, DebugableObjectBase::Location = {},
                            const juce::String& description = {});

    /** Otherwise only objects are offered. */
    void setOfferedForCompletion (bool offered) noexcept { completionOverride = offered; }

    juce::var getValueCopy() const override;
    DebugableObjectBase* getLiveObject() override;
    int countChildElements() const override;
    Ptr getChildElement (int index) override;

    juce::String getNameText() const override;
    juce::String getKindText() const override { return getDataTypeText(); }
    juce::String getValueText() const override;
    juce::AttributedString getRichDescription() const override { return description; }
    DebugableObjectBase::Location getSourceLocation() const override { return location; }
    bool isOfferedForCompletion() const override { return completionOverride.value_or (getValueCopy().isObject()); }

private:
    Ptr createChild (const juce::String& childId, std::function<juce::var (const juce::var&)> readFromParent);

    const Getter getter;
    const juce::String id, namespaceId;
    const juce::AttributedString description;
    mutable juce::var cachedValue;
    DebugableObjectBase::Location location;
    std::optional<bool> completionOverride;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LambdaValueInformation)
};

/** Shows one property of an object. */
class DynamicObjectDebugInformation final : public DebugInformation
{
public:
    DynamicObjectDebugInformation (juce::DynamicObject::Ptr holder, juce::Identifier propertyName, Kind);

    juce::var getValueCopy() const override;

    /** A wrapper, which lasts until the next call. */
    DebugableObjectBase* getLiveObject() override;

    juce::String getNameText() const override { return name.toString(); }
    juce::String getKindText() const override { return holder != nullptr ? getDataTypeText() : "dangling"; }
    juce::String getValueText() const override;
    bool isShownInWatchTable() const override;

    /** The members of an object or the elements of an array that the property holds, named from the property's name. */
    int countChildElements() const override;
    Ptr getChildElement (int index) override;

private:
    /** Lists the children, and is made anew when the property holds another value. */
    DebugInformationBase& getChildLister() const;

    const juce::DynamicObject::Ptr holder;
    const juce::Identifier name;
    std::unique_ptr<DynamicDebugableObjectWrapper> wrapper;
    mutable Ptr childLister;
    mutable juce::var listedValue;
};

/** The entry "%PARENT%[index]" of an object that can be subscripted. It holds the object weakly. */
DebugInformationBase::Ptr createIndexedEntry (AssignableObject&, int index);

/** As getVarTypeName(), and knows buffers. */
juce::String getScriptValueTypeName (const juce::var&);

/** The value as the debugging views show it: an object, an array or a buffer is described, never given by its address. */
juce::String getScriptValueText (const juce::var&);

/** As in "[1, 2, 3, 4, (...)]". */
juce::String getArrayPreviewText (const juce::Array<juce::var>&);

/** As in "{x: 1, inner: {...}}". */
juce::String getObjectPreviewText (juce::DynamicObject&);

/** A copy that any JSON viewer can show: native objects become texts, and so does what lies too deep. */
juce::var toViewableForm (const juce::var&);

juce::AttributedString createFunctionDescription (const juce::String& comment, const juce::Array<juce::Identifier>& parameters);

/** The provider's first entry, depth first, that shows the object. */
DebugInformationBase::Ptr findDebugInformation (ApiProviderBase&, const DebugableObjectBase*);
} // namespace vexa
