/*
 * Splits a text at its dots into four names, throwing if it begins with a dot or an element has
 * more after a leading '*'.
 */
#include "base/dispatch/HashedPath.h"

namespace vexa::dispatch
{
HashedPath HashedPath::parse (const juce::String& text)
{
    std::string_view rest (text.toRawUTF8());

    if (rest.starts_with ('.'))
        throw juce::Result::fail ("expected token");

    HashedPath path;

    for (auto* element : { &path.manager, &path.source, &path.sender, &path.queue })
    {
        const auto name = rest.substr (0, rest.find ('.'));

        if (name.starts_with ('*') && name.size() > 1)
            throw juce::Result::fail ("expected '.'");

        *element = HashedName (name);
        // The last element has no dot after it, hence the min; elements that the text lacks become
        // empty names, which match nothing.
        rest.remove_prefix (std::min (rest.size(), name.size() + 1));
    }

    return path;
}
} // namespace vexa::dispatch
