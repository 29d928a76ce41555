#include "scripting/language/values/Value.h"

#include <gtest/gtest.h>

namespace vexa::script
{
// The interpreter reads and writes the variables of plain functions through this layout. Where it is not known every
// value would still be right, only slower, so this build must know it.
TEST (VarLayout, ReadsAndWritesEveryKindAsVarDoes)
{
    const auto& layout = VarLayout::get();
    ASSERT_TRUE (layout.isKnown());

    using Type = VarLayout::Type;
    const juce::var method (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); }));
    const std::pair<juce::var, Type> samples[] { { {}, Type::Void },
                                                 { juce::var::undefined(), Type::Undefined },
                                                 { 7, Type::Int },
                                                 { (juce::int64) 1 << 50, Type::Int64 },
                                                 { false, Type::Bool },
                                                 { 0.1, Type::Double },
                                                 { "", Type::String },
                                                 { juce::Array<juce::var>(), Type::Array },
                                                 { new juce::DynamicObject, Type::Object },
                                                 { method, Type::Other } };

    for (const auto& [value, type] : samples)
    {
        EXPECT_EQ (layout.typeOf (value), type) << value.toString();
        EXPECT_EQ (layout.holdsNumber (value), value.isInt() || value.isInt64() || value.isBool() || value.isDouble());

        // A copy of a method never equals it.
        const auto same = [&value] (const juce::var& other) { return other.hasSameTypeAs (value) && (value.isMethod() || other == value); };

        const Value read (value);
        EXPECT_TRUE (same (read.toVar())) << value.toString();

        auto target = juce::var (2.5);
        read.storeInto (target);
        EXPECT_TRUE (same (target)) << value.toString();
    }

    EXPECT_EQ (layout.readArray (samples[7].first), samples[7].first.getArray());
    EXPECT_EQ (layout.readObject (samples[8].first), samples[8].first.getObject());
}
} // namespace vexa::script
