#pragma once

#include "base/debug/DebugableObjectBase.h"
#include "scripting/language/runtime/Error.h"

namespace vexa::script
{
/** Marks, for its thread, the place in a script that called the native function now running, so that the function can
    note where it was asked for something: the Content notes where each component was made. Calls nest.
*/
class ScopedNativeCall
{
public:
    explicit ScopedNativeCall (const SourceLocation&) noexcept;
    ~ScopedNativeCall();

    /** Nowhere outside a native call. */
    static DebugableObjectBase::Location getCallerLocation();

private:
    const SourceLocation* const outer;

    JUCE_DECLARE_NON_COPYABLE (ScopedNativeCall)
};
} // namespace vexa::script
