#pragma once

#include "base/async/DelayedFunctionCaller.h"

/** Runs a function with an object on the message thread, unless the object has been deleted by then.
    The object is a component, or weakly referenceable.
*/
namespace vexa::SafeAsyncCall
{
/** A function without arguments that does nothing once the object has gone. */
template <typename Object, typename Function>
auto bindWeakly (Object& object, Function function)
{
    const auto reference = [&]
    {
        if constexpr (requires { typename Object::template SafePointer<Object>; })
            return typename Object::template SafePointer<Object> (&object);
        else
            return juce::WeakReference<Object> (&object);
    }();

    return [reference, function = std::move (function)]() mutable
    {
        if (Object* target = reference)
            function (*target);
    };
}

/** Always posts, also from the message thread. */
template <typename Object, typename Function>
void callAsync (Object& object, Function function)
{
    juce::MessageManager::callAsync (bindWeakly (object, std::move (function)));
}

template <typename Object, typename Function>
void callWithDelay (Object& object, Function function, int milliseconds)
{
    new DelayedFunctionCaller (bindWeakly (object, std::move (function)), milliseconds);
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
