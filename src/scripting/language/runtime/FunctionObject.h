#pragma once

#include "scripting/language/objects/WeakCallbackHolder.h"
#include "scripting/language/syntax/Statement.h"
#include "base/values/Json.h"

namespace vexa::script
{
/** "function f (a) {}". It is no closure: besides its parameters and captures it sees the variables of whoever calls it. */
class FunctionObject final : public PlainObject,
                             public DebugableObjectBase,
                             public WeakCallbackHolder::CallableObject,
                             public ObjectWithJSONConverter,
                             public ObjectWithOwnClone
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FunctionObject>;

    struct Definition
    {
        juce::Identifier name;
        juce::Array<juce::Identifier> parameters;
        Statement::Ptr body;

        /** From after the keyword to the end of the body. */
        juce::String sourceText;
        juce::String documentation;
        Location location;
        bool hasCaptures = false;

        /** Looks at the body once it is parsed, and again after a pass rewrote it, whether it can keep its variables out of a
            scope object, and if so gives its names their places. Never while it runs.
        */
        void arrangeVariables() const;

        /** Set by arrangeVariables(): the names of the places, or none where the variables are kept in a scope object. */
        mutable juce::Array<juce::Identifier> localNames;
        mutable std::vector<int> parameterPlaces;
        mutable int thisPlace = -1;
        mutable bool keepsVariablesToItself = false;
    };

    /** One that the parser makes is held by the expression that writes it, as long as the code lives. */
    explicit FunctionObject (std::shared_ptr<const Definition> shared, bool heldByItsExpression = false)
        : definition (std::move (shared)), numReferencesFromCode (heldByItsExpression ? 1 : 0)
    {
    }

    /** The captured values, if given, stand in for the function's own. */
    Value invoke (const Scope& caller, const juce::var::NativeFunctionArgs&, const juce::NamedValueSet* capturedValues = nullptr) const;

    /** Runs with its variables in that object, and without a "this" of its own. */
    Value invokeIn (juce::DynamicObject& variables, const Scope& caller, std::span<const juce::var> arguments,
                    const juce::NamedValueSet* capturedValues = nullptr) const;

    void setCapturedValues (juce::NamedValueSet);

    /** Shows each captured value, without a copy of the set. */
    void forEachCapturedValue (const std::function<void (const juce::var&)>&) const;
    Statement* getBody() const noexcept { return definition->body.get(); }

    /** After the body was rewritten. */
    void arrangeVariables() const { definition->arrangeVariables(); }

    bool isRealtimeSafe() const override { return false; }
    int getNumParameters() const override { return definition->parameters.size(); }
    int getNumReferencesFromCode() const override { return numReferencesFromCode; }
    juce::NamedValueSet getCapturedValues() const override;
    juce::String getCallableName() const override { return definition->name.toString(); }
    juce::String getCallableDescription() const override { return definition->documentation; }

    juce::Identifier getObjectName() const override { return "Function"; }
    juce::String describeName() const override;
    juce::String describeKind() const override { return "function"; }
    juce::AttributedString describeInDetail() const override;
    int getChildCount() const override { return 0; }
    Location locate() const override { return definition->location; }

    /** The same code, without the properties and the captured values. */
    juce::DynamicObject::Ptr clone() override { return new FunctionObject (definition); }
    void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << "function " << definition->sourceText; }

private:
    Value invokeWithLocals (const Scope& caller, const juce::var::NativeFunctionArgs&) const;

    const std::shared_ptr<const Definition> definition;
    const int numReferencesFromCode;

    juce::CriticalSection captureLock;
    juce::NamedValueSet captures;
};

/** As in "(a, b)". */
juce::String createParameterText (const juce::Array<juce::Identifier>&);
} // namespace vexa::script
