#pragma once

#include <pluginterfaces/base/ibstream.h>

namespace host
{
/** IBStream::seek over bytes of the given size: moves the position from the start, from itself or from the end, and refuses
    to leave the bytes, keeping the position it had. The new position goes to result where that is given. */
Steinberg::tresult seekWithin (Steinberg::int64 size, Steinberg::int64& position, Steinberg::int64 offset, Steinberg::int32 mode,
                               Steinberg::int64* result);

/** IBStream::tell: the position, into a result that must be given. */
Steinberg::tresult tellPosition (Steinberg::int64 position, Steinberg::int64* result);
} // namespace host
