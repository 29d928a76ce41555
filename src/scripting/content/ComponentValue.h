#pragma once

#include "base/threads/SpinLock.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace vexa
{
/** The value of a control. The automation, the window and the script set and read it on their own threads.

    A number, a boolean or undefined is stored and read without a lock, so that a knob moved by the host costs an
    assignment. A text, an object or an array is held under a spin lock, which a reader takes only for such a value. What
    kind of value is held is known without the lock.
*/
class ComponentValue
{
public:
    explicit ComponentValue (const juce::var& initial) { set (initial); }
    ~ComponentValue() = default;

    juce::var get() const;
    void set (const juce::var&);

private:
    enum class Kind
    {
        undefined,
        integer,
        number,
        boolean,
        held ///< In the guarded var.
    };

    static Kind kindOf (const juce::var&) noexcept;

    std::atomic<Kind> kind { Kind::undefined };
    std::atomic<double> number { 0.0 };

    mutable SpinLock lock;
    juce::var held;

    JUCE_DECLARE_NON_COPYABLE (ComponentValue)
};
} // namespace vexa
