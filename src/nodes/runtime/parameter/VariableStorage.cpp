/*
 * Reads a typed value as a number and writes values as source text. Both toString() and
 * formatNumberLiteral() send floating-point numbers through formatReal(), which keeps a decimal
 * point or exponent in finite ones and marks floats with "f"; other types take their own short
 * paths.
 */
#include "nodes/runtime/parameter/VariableStorage.h"

namespace plyx
{
namespace
{
using Type = VariableStorage::Type;

juce::String formatReal (double number, Type type)
{
    // The bound keeps the cast to a 64-bit integer in range. 4.0 becomes "4.", and larger numbers
    // are left to the general formatting.
    const auto isWhole = number == std::trunc (number) && std::abs (number) < 1.0e15;
    auto text = isWhole ? juce::String ((juce::int64) number) + "." : juce::String (number);

    // The zeros of an exponent count.
    if (! text.containsChar ('e') && text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0");

    return type == Type::Float ? text + "f" : text;
}
} // namespace

Type VariableStorage::getType() const noexcept
{
    // Indexed by the variant's position, so the order must match the alternatives of Value.
    constexpr std::array types { Type::Float, Type::Double, Type::Integer, Type::Block, Type::Pointer };
    return types[value.index()];
}

double VariableStorage::toDouble() const noexcept
{
    return std::visit (
        [] (auto held)
        {
            if constexpr (std::is_arithmetic_v<decltype (held)>)
                return (double) held;
            else
                return 0.0;
        },
        value);
}

juce::String VariableStorage::toString() const
{
    if (isFloatingPoint())
        return formatReal (toDouble(), getType());

    if (const auto* pointer = std::get_if<const void*> (&value))
        return "p0x" + juce::String::toHexString ((juce::pointer_sized_int) *pointer);

    return getType() == Type::Block ? "block()" : juce::String (std::get<int> (value));
}

juce::String formatNumberLiteral (const juce::var& number, Type type)
{
    if (type != Type::Float && type != Type::Double)
        return juce::String ((int) number);

    const double real = number;
    // 12.0004 is cut to 12 and gives "12.f", but 11.9995 has a remainder of 0.9995 and stays as it
    // is.
    const auto isNearlyWhole = std::abs (real) > 10.0 && std::abs (std::fmod (real, 1.0)) < 0.001;
    return formatReal (isNearlyWhole ? std::trunc (real) : real, type);
}
} // namespace plyx
