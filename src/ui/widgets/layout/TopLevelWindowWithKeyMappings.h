#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** Mixed into a window that has keyboard shortcuts. Outside such a window, every look-up finds none. */
class TopLevelWindowWithKeyMappings
{
public:
    virtual ~TopLevelWindowWithKeyMappings() = default;

    /** A shortcut may have several keys. */
    void addShortcut (const juce::Identifier& id, const juce::KeyPress& key) { shortcuts.emplace_back (id, key); }

    static TopLevelWindowWithKeyMappings* getFromComponent (juce::Component*);
    static bool matchesKeyPress (juce::Component*, const juce::KeyPress&, const juce::Identifier& id);
    static juce::KeyPress getFirstKeyPress (juce::Component*, const juce::Identifier& id);

    /** Takes JUCE's description of a key, or "$" and the id of a shortcut. */
    static juce::KeyPress getKeyPressFromString (juce::Component*, const juce::String&);

private:
    std::vector<std::pair<juce::Identifier, juce::KeyPress>> shortcuts;
};
} // namespace vexa
