#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace vexa::dispatch
{
/** A name that is compared by its hash alone. */
class HashedName
{
public:
    constexpr HashedName() = default;

    /** "*" is the wildcard. */
    constexpr HashedName (const char* text) noexcept : HashedName (std::string_view (text), true) {}
    constexpr explicit HashedName (std::string_view text) noexcept : HashedName (text, true) {}

    /** Never a wildcard, since a user can call a module anything. */
    HashedName (const juce::String& text) noexcept : HashedName (text.toRawUTF8(), false) {}
    HashedName (const juce::Identifier& id) noexcept : HashedName (id.toString()) {}

    constexpr bool isWildcard() const noexcept { return kind == Kind::wildcard; }
    constexpr std::uint32_t getHash() const noexcept { return hash; }

    /** An empty name matches nothing, and a wildcard everything else. */
    constexpr bool matches (HashedName other) const noexcept
    {
        return kind != Kind::empty && other.kind != Kind::empty && (isWildcard() || other.isWildcard() || hash == other.hash);
    }

private:
    enum class Kind : std::uint32_t
    {
        empty,
        name,
        wildcard
    };

    constexpr HashedName (std::string_view text, bool mayBeWildcard) noexcept
        : kind (text.empty()                   ? Kind::empty
                : mayBeWildcard && text == "*" ? Kind::wildcard
                                               : Kind::name)
    {
        for (const auto character : text)
            hash = hash * 31 + (std::uint32_t) (signed char) character;
    }

    Kind kind = Kind::empty;
    std::uint32_t hash = 0;
};

/** Addresses listener queues as "manager.source.sender.queue". */
struct HashedPath
{
    /** Throws a failed juce::Result if the text is malformed. Anything after the fourth element is ignored. */
    static HashedPath parse (const juce::String&);

    static constexpr HashedPath everything() noexcept { return { "*", "*", "*", "*" }; }

    HashedName manager, source, sender, queue;
};
} // namespace vexa::dispatch
