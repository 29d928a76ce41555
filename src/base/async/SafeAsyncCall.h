#pragma once

#include <juce_events/juce_events.h>

/** Runs a function with an object on the message thread, unless the object has been deleted by then.
    The object is a component, or weakly referenceable.
*/
namespace vexa::SafeAsyncCall
{
/** Always posts, also from the message thread. */
template <typename Object, typename Function>
void callAsync (Object& object, Function function)
{
    const auto reference = [&]
    {
        if constexpr (requires { typename Object::template SafePointer<Object>; })
            return typename Object::template SafePointer<Object> (&object);
        else
            return juce::WeakReference<Object> (&object);
    }();

    juce::MessageManager::callAsync (
        [reference, function = std::move (function)]() mutable
        {
            if (Object* target = reference)
                function (*target);
        });
}

/** Calls at once on the message thread, and posts from any other. */
template <typename Object, typename Function>
void call (Object& object, Function function)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        function (object);
    else
        callAsync (object, std::move (function));
}

template <typename ComponentType>
void repaint (ComponentType* component)
{
    call (*component, [] (ComponentType& target) { target.repaint(); });
}
} // namespace vexa::SafeAsyncCall
