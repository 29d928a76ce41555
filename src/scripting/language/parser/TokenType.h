#pragma once

#include <string_view>

namespace vexa::script
{
/** A kind of token, known by its text. Making one from a text that is in no table does not compile. */
class TokenType
{
public:
    static constexpr std::string_view keywords[] { "break",     "case",   "const",     "continue", "default", "do",  "else",    "extern",
                                                   "false",     "for",    "function",  "global",   "if",      "in",  "include", "inline",
                                                   "isDefined", "local",  "namespace", "new",      "null",    "reg", "return",  "switch",
                                                   "true",      "typeof", "undefined", "var",      "while" };

    /** An operator comes before any that is its prefix. */
    static constexpr std::string_view operators[] { ";",  ".",   ",",   "(",  ")", "{",   "}",   "[",  "]",  ":",  "?",  "===",
                                                    "==", "=",   "!==", "!=", "!", "+=",  "++",  "+",  "-=", "--", "-",  "*=",
                                                    "*",  "/=",  "/",   "%=", "%", "^=",  "^",   "&=", "&&", "&",  "|=", "||",
                                                    "|",  "<<=", "<=",  "<<", "<", ">>>", ">>=", ">>", ">=", ">",  "#" };

    static constexpr std::string_view classes[] { "$identifier", "$literal", "$eof" };

    consteval TokenType (const char* name) : text (find (name)) {}

    /** From an element of one of the tables. */
    constexpr explicit TokenType (const std::string_view* entry) noexcept : text (entry) {}

    constexpr std::string_view getText() const noexcept { return *text; }
    constexpr bool operator== (const TokenType&) const noexcept = default;

private:
    static consteval const std::string_view* find (std::string_view name)
    {
        for (const auto& entry : keywords)
            if (entry == name)
                return &entry;

        for (const auto& entry : operators)
            if (entry == name)
                return &entry;

        for (const auto& entry : classes)
            if (entry == name)
                return &entry;

        throw "There is no such token";
    }

    const std::string_view* text;
};
} // namespace vexa::script
