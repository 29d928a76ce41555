#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vexa
{
class DebugInformationBase;

/** A native object as the watch table and the autocomplete see it. */
class DebugableObjectBase
{
public:
    /** A place in a script. Position 0 is nowhere. */
    struct Location
    {
        juce::String fileName;
        int position = 0;
    };

    DebugableObjectBase() = default;
    virtual ~DebugableObjectBase() = default;

    /** The type's name, such as "Console". */
    virtual juce::Identifier getObjectName() const = 0;

    /** What a script writes to reach it. */
    virtual juce::Identifier getExpressionName() const { return getObjectName(); }

    virtual juce::String describeName() const { return getExpressionName().toString(); }
    virtual juce::String describeKind() const { return describeName(); }
    virtual juce::String describeValue() const { return {}; }
    virtual juce::String describeAuxiliary() const { return {}; }
    virtual juce::AttributedString describeInDetail() const { return {}; }
    virtual int getTypeNumber() const { return 0; }
    virtual Location locate() const { return {}; }

    virtual bool showsInWatchTable() const { return true; }
    virtual bool offersCompletion() const { return true; }
    virtual bool isHiddenFromCompletion() const { return false; }

    /** -1 for an object that has no list of children. */
    virtual int getChildCount() const { return -1; }
    virtual juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index);
    virtual juce::ReferenceCountedObjectPtr<DebugInformationBase> createMemberInfo (const juce::Identifier& member);

    /** Both append. */
    virtual void listMethodNames (juce::Array<juce::Identifier>&) const {}
    virtual void listConstantNames (juce::Array<juce::Identifier>&) const {}

    /** The value of the constant at that place in listConstantNames(). */
    virtual juce::var getConstantAt (int /*index*/) const { return {}; }

    /** What a double click on the object's row in a debugger does; most objects do nothing. */
    virtual void onDoubleClick() {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugableObjectBase)
    JUCE_DECLARE_NON_COPYABLE (DebugableObjectBase)
};

/** Shows a plain script object in the same way. */
class DynamicDebugableObjectWrapper final : public DebugableObjectBase
{
public:
    DynamicDebugableObjectWrapper (juce::DynamicObject::Ptr, juce::Identifier objectName, juce::Identifier expressionName);

    juce::Identifier getObjectName() const override { return name; }
    juce::Identifier getExpressionName() const override { return expression; }
    juce::String describeValue() const override { return expression.toString(); }

    void listMethodNames (juce::Array<juce::Identifier>& names) const override { listNames (names, true); }
    void listConstantNames (juce::Array<juce::Identifier>& names) const override { listNames (names, false); }
    juce::var getConstantAt (int index) const override;

private:
    void listNames (juce::Array<juce::Identifier>&, bool methods) const;

    const juce::DynamicObject::Ptr object;
    const juce::Identifier name, expression;
};

/** The type of a script value, as the debugging views name it. */
juce::String getVarTypeName (const juce::var&);

/** Takes the value's location, if it has one. */
void updateLocationFromValue (DebugableObjectBase::Location&, const juce::var&);
} // namespace vexa
