/*
 * Generates, at compile time, a function of one uniform shape for each C++ function that a script
 * may call. signatureOf() deduces the result, object and parameters from the function's type, and
 * the wrapper() of the resulting Signature converts the arguments, makes the call and converts the
 * result. ApiClass stores the address of that wrapper. It reads one var per parameter without
 * knowing how many were passed, so the caller must match the count first, as ApiClass::getMethod()
 * does.
 */
#pragma once

#include "scripting/language/objects/ApiHelpers.h"
#include "scripting/language/values/ScriptValues.h"

#include <concepts>

namespace vexa
{
// Declared only, since ApiClass.h includes this header. The templates need the full class no
// sooner than they are used.
class ApiClass;
}

/** Turns a C++ function into the wrapper that a script call reaches. See ApiClass::addMethod(). */
namespace vexa::binding
{
template <typename Parameter>
decltype (auto) fromScript (const juce::var& value)
{
    using Type = std::remove_cvref_t<Parameter>;

    // The result is a reference to the caller's var, as decltype (auto) keeps it, where plain auto
    // would copy.
    if constexpr (std::same_as<Type, juce::var>)
        return (value);
    else if constexpr (std::same_as<Type, juce::String>)
        return value.toString();
    else if constexpr (std::same_as<Type, juce::Identifier>)
        return toIdentifier (value.toString());
    else if constexpr (std::same_as<Type, bool>)
        return (bool) value;
    else if constexpr (std::floating_point<Type>)
        return static_cast<Type> ((double) value);
    else if constexpr (std::same_as<Type, int> || std::is_enum_v<Type>)
        return static_cast<Type> (ApiHelpers::toSafeInt (value));
    else
    {
        // A parameter of any unsupported type, such as a pointer, stops the build here.
        static_assert (std::integral<Type>, "Take a var, and look into it");
        return ApiHelpers::toSafeInt<Type> (value);
    }
}

// The tests run in order: bool comes first, or the one for small integers would make it an int. An
// unsigned int becomes an int64, as 4000000000 would not fit an int. A null pointer gives
// undefined, and a smart pointer is unwrapped while it still holds its object.
template <typename Type>
juce::var toScript (Type result)
{
    if constexpr (std::same_as<Type, bool> || std::same_as<Type, int>)
        return result;
    else if constexpr (std::is_enum_v<Type> || (std::integral<Type> && sizeof (Type) < sizeof (int)))
        return static_cast<int> (result);
    else if constexpr (std::integral<Type>)
        return static_cast<juce::int64> (result);
    else if constexpr (std::floating_point<Type>)
        return static_cast<double> (result);
    else if constexpr (std::same_as<Type, juce::Identifier>)
        return result.toString();
    else if constexpr (std::is_pointer_v<Type> && std::convertible_to<Type, juce::ReferenceCountedObject*>)
        return result != nullptr ? juce::var (result) : juce::var::undefined();
    else if constexpr (requires { typename Type::ReferencedType; })
        return toScript (result.get());
    else
        return juce::var (std::move (result));
}

/** Makes a type of a function pointer, as a lambda is one. */
template <auto function>
struct Forwarder
{
    template <typename... Arguments>
    decltype (auto) operator() (Arguments&&... arguments) const
    {
        // std::invoke() takes a member function's object as the first argument, so member and free
        // functions are called alike.
        return std::invoke (function, std::forward<Arguments> (arguments)...);
    }
};

/** Object is void for a function that needs none. */
template <typename Result, typename Object, typename... Parameters>
struct Signature
{
    // The object is not counted, as the script does not pass it.
    static constexpr int numArguments = sizeof...(Parameters);

    template <typename Callable>
    static juce::var wrapper (ApiClass& object, const juce::var* arguments)
    {
        if constexpr (std::is_void_v<Result>)
        {
            call<Callable> (object, arguments, std::index_sequence_for<Parameters...>());
            return juce::var::undefined();
        }
        else
            return toScript (call<Callable> (object, arguments, std::index_sequence_for<Parameters...>()));
    }

private:
    template <typename Callable, size_t... index>
    static Result call ([[maybe_unused]] ApiClass& object, [[maybe_unused]] const juce::var* arguments, std::index_sequence<index...>)
    {
        // The cast depends on where the function was declared. A member inherited from a base
        // beside ApiClass has that base as its Object, which only a dynamic_cast reaches from
        // here; it throws std::bad_cast if the object has no such base. The order in which the
        // arguments are converted is unspecified, so no conversion may rely on another.
        if constexpr (std::is_void_v<Object>)
            return Callable() (fromScript<Parameters> (arguments[index])...);
        else if constexpr (std::derived_from<Object, ApiClass>)
            return Callable() (static_cast<Object&> (object), fromScript<Parameters> (arguments[index])...);
        else
            return Callable() (dynamic_cast<Object&> (object), fromScript<Parameters> (arguments[index])...);
    }
};

// These overloads have no body, as they are only named inside decltype.
template <typename Result, typename Object, typename... Parameters>
Signature<Result, Object, Parameters...> signatureOf (Result (Object::*) (Parameters...));

template <typename Result, typename Object, typename... Parameters>
Signature<Result, Object, Parameters...> signatureOf (Result (Object::*) (Parameters...) const);

template <typename Result, typename... Parameters>
Signature<Result, void, Parameters...> signatureOf (Result (*) (Parameters...));

// More specialised than the overload above, so it wins when the first parameter is a reference to
// an ApiClass. That parameter then receives the object instead of a script argument.
template <typename Result, std::derived_from<ApiClass> Object, typename... Parameters>
Signature<Result, Object, Parameters...> signatureOf (Result (*) (Object&, Parameters...));
} // namespace vexa::binding
