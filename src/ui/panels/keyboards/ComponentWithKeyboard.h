#pragma once

namespace juce
{
class Component;
}

namespace vexa
{
/** A panel that holds an on-screen keyboard, so that others can find it. */
class ComponentWithKeyboard
{
public:
    virtual ~ComponentWithKeyboard() = default;

    /** Null while it shows none. */
    virtual juce::Component* getKeyboard() const = 0;
};
} // namespace vexa
