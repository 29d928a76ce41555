/*
 * Looks up shortcuts by going from a component to its enclosing window and searching that window's
 * list in the order of adding.
 */
#include "ui/widgets/layout/TopLevelWindowWithKeyMappings.h"

#include "ui/widgets/ComponentTree.h"

namespace vexa
{
TopLevelWindowWithKeyMappings* TopLevelWindowWithKeyMappings::getFromComponent (juce::Component* component)
{
    return findEnclosing<TopLevelWindowWithKeyMappings> (component);
}

// Any key added for the id will do, not just the first.
bool TopLevelWindowWithKeyMappings::matchesKeyPress (juce::Component* component, const juce::KeyPress& key, const juce::Identifier& id)
{
    const auto* window = getFromComponent (component);
    return window != nullptr && std::count (window->shortcuts.begin(), window->shortcuts.end(), std::pair (id, key)) > 0;
}

juce::KeyPress TopLevelWindowWithKeyMappings::getFirstKeyPress (juce::Component* component, const juce::Identifier& id)
{
    if (const auto* window = getFromComponent (component))
        for (const auto& [shortcutId, key] : window->shortcuts)
            if (shortcutId == id)
                return key;

    return {};
}

juce::KeyPress TopLevelWindowWithKeyMappings::getKeyPressFromString (juce::Component* component, const juce::String& text)
{
    const auto id = text.removeCharacters ("$");

    // Empty text or a lone "$" ends here, since a juce::Identifier must not be empty.
    if (id.isEmpty())
        return {};

    // "$save" gives the first key added for "save", while "ctrl + S" is parsed as a description.
    return text.startsWithChar ('$') ? getFirstKeyPress (component, id) : juce::KeyPress::createFromDescription (text);
}
} // namespace vexa
