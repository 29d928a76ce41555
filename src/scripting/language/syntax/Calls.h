#pragma once

#include "scripting/language/objects/ApiClass.h"
#include "scripting/language/runtime/FunctionObject.h"
#include "scripting/language/runtime/InlineFunction.h"
#include "scripting/language/syntax/MemberAccess.h"
#include "scripting/language/syntax/References.h"

// A text that is thrown during any of these calls becomes an error at the call.
namespace vexa::script
{
/** A call whose target is only known when it runs. Its children are the function and then the arguments. */
class FunctionCall final : public Expression
{
public:
    /** Further arguments are not evaluated. */
    static constexpr int maxArguments = 16;

    FunctionCall (SourceLocation, Expression::Ptr function);

    Value evaluate (const Scope&) const override;

private:
    bool canReplaceChild (int index) const override { return index > 0; }

    Value callMember (const Scope&, const Value& target, const juce::Identifier& name) const;
    Value callApiObject (const Scope&, ApiClass&, const juce::Identifier& name) const;
    const juce::var& findFunction (const Scope&, const Value& target, const juce::Identifier& name) const;
    Value invoke (const Scope&, const juce::var& function, const juce::var& thisObject) const;

    const DotOperator* const memberAccess;
    const UnqualifiedName* const plainName;
};

/** A call on a namespace such as Math, bound when it was parsed. Its children are the arguments. */
class ApiCall final : public Expression
{
public:
    ApiCall (SourceLocation place, ApiClass& owner, ApiClass::Method bound)
        : Expression (std::move (place)), apiClass (&owner), method (std::move (bound))
    {
    }

    Value evaluate (const Scope&) const override;
    bool hasConstantValue() const override { return method.purity == ApiClass::Purity::Pure && areAllChildrenConstant(); }

private:
    /** Weak, because the namespace may be holding the function that this call is in. */
    const juce::WeakReference<ApiClass> apiClass;
    const ApiClass::Method method;
};

/** Its children are the arguments, one for each parameter. */
class InlineFunctionCall final : public Expression
{
public:
    InlineFunctionCall (SourceLocation place, InlineFunction& called) : Expression (std::move (place)), function (&called) {}

    Value evaluate (const Scope&) const override;

private:
    const InlineFunction::Ptr function;
};

/** "function [a, b] () {}". Yields the same function each time, with fresh captures. Its children are the captured variables. */
class AnonymousFunctionWithCapture final : public Expression
{
public:
    AnonymousFunctionWithCapture (SourceLocation place, FunctionObject::Ptr literal)
        : Expression (std::move (place)), function (std::move (literal))
    {
    }

    Value evaluate (const Scope&) const override;

    FunctionObject& getFunction() const noexcept { return *function; }

private:
    bool canReplaceChild (int) const override { return false; }

    const FunctionObject::Ptr function;
};
} // namespace vexa::script
