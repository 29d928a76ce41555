#include "scripting/language/runtime/NativeCall.h"

namespace vexa::script
{
namespace
{
// One for each thread, so that scripts of several instances running at once each see their own.
thread_local const SourceLocation* currentCaller = nullptr;
} // namespace

ScopedNativeCall::ScopedNativeCall (const SourceLocation& caller) noexcept : outer (std::exchange (currentCaller, &caller)) {}

ScopedNativeCall::~ScopedNativeCall() { currentCaller = outer; }

DebugableObjectBase::Location ScopedNativeCall::getCallerLocation()
{
    if (currentCaller == nullptr)
        return {};

    return { currentCaller->externalFile, currentCaller->characterIndex };
}
} // namespace vexa::script
