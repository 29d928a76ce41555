#pragma once

#include <juce_core/juce_core.h>

#include <span>
#include <variant>

namespace plyx
{
/** A typed value of the expression language. */
class VariableStorage
{
public:
    enum class Type : std::uint8_t
    {
        Float = 16,
        Double = 32,
        Integer = 64,
        Block = 128,
        Pointer = 143
    };

    using Value = std::variant<float, double, int, std::span<float>, const void*>;

    explicit VariableStorage (Value initial) noexcept : value (initial) {}

    Type getType() const noexcept;
    bool isFloatingPoint() const noexcept { return getType() == Type::Float || getType() == Type::Double; }

    /** 0 for what is no number. */
    double toDouble() const noexcept;

    /** As it is written in source code. */
    juce::String toString() const;

private:
    Value value;
};

/** A number as it is written in source code, such as "4.f". Above 10, a fraction below a thousandth is dropped. */
juce::String formatNumberLiteral (const juce::var& number, VariableStorage::Type);
} // namespace plyx
