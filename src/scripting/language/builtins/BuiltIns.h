#pragma once

#include "scripting/language/objects/ApiClass.h"
#include "scripting/language/runtime/Scope.h"

namespace vexa::script
{
/** The root functions and constants, and the classes Object, Array, String, Math, JSON and Integer. */
void addBuiltIns (RootObject&);

/** A native method of a class object. It is a plain function, so that taking it out of its var does not allocate. */
struct BuiltInMethod
{
    const char* name;
    juce::var (*function) (const juce::var::NativeFunctionArgs&);
};

std::span<const BuiltInMethod> getArrayMethods() noexcept;
std::span<const BuiltInMethod> getStringMethods() noexcept;
ApiClass::Ptr createMathClass();

/** The methods of an array that call a function in their caller's scope, and so cannot be native methods. */
enum class ArrayCallbackMethod
{
    Find,
    Some,
    Map,
    Filter
};

std::optional<ArrayCallbackMethod> findArrayCallbackMethod (const juce::Identifier&) noexcept;
juce::var callArrayCallbackMethod (ArrayCallbackMethod, const Scope&, const juce::var::NativeFunctionArgs&);
} // namespace vexa::script
