#pragma once

#include <juce_core/juce_core.h>

namespace vexa
{
template <typename... Args>
class SafeLambdaBase
{
public:
    virtual ~SafeLambdaBase() = default;

    virtual void call (Args...) const = 0;
    virtual bool isValid() const noexcept = 0;
    virtual bool isOwner (const void* object) const noexcept = 0;
};

/** A function that is called with its owner, and only while the owner exists. Delete and call on the same thread. */
template <typename Owner, typename... Args>
class SafeLambda final : public SafeLambdaBase<Args...>
{
public:
    SafeLambda (Owner& object, std::function<void (Owner&, Args...)> f) : owner (&object), function (std::move (f)) {}

    void call (Args... args) const override
    {
        if (auto* object = owner.get())
            function (*object, std::move (args)...);
    }

    bool isValid() const noexcept override { return owner.get() != nullptr; }
    bool isOwner (const void* object) const noexcept override { return owner.get() == object; }

private:
    const juce::WeakReference<Owner> owner;
    const std::function<void (Owner&, Args...)> function;
};
} // namespace vexa
