#pragma once

#include "scripting/language/support/TestScript.h"

#include <gtest/gtest.h>

namespace vexa::test
{
struct ScriptCase
{
    const char *code, *expected;
};

/** Each case is an expression, and its value as TestScript::show() gives it. */
inline void expectValues (std::initializer_list<ScriptCase> cases, const char* setUp = "")
{
    for (const auto& row : cases)
    {
        TestScript script;
        ASSERT_EQ (script.run (setUp).toStdString(), "");
        EXPECT_EQ (script.show (juce::String::fromUTF8 (row.code)).toStdString(), row.expected) << row.code;
    }
}

/** Each case is a program, and either the value that it leaves in "r" or its error. */
inline void expectResults (std::initializer_list<ScriptCase> cases, const char* setUp = "")
{
    for (const auto& row : cases)
    {
        TestScript script;
        const auto error = script.run (juce::String ("var r;") + setUp + juce::String::fromUTF8 (row.code));
        EXPECT_EQ ((error.isEmpty() ? script.show ("r") : error).toStdString(), row.expected) << row.code;
    }
}
} // namespace vexa::test
