/*
 * Position arithmetic for an IBStream of known size; neither function keeps state, since the
 * caller owns the position and passes it in.
 */
#include "host/StreamPosition.h"

namespace host
{
using namespace Steinberg;

tresult seekWithin (int64 size, int64& position, int64 offset, int32 mode, int64* result)
{
    const auto base = mode == IBStream::kIBSeekCur ? position : mode == IBStream::kIBSeekEnd ? size : 0;

    // The end itself is allowed: in 10 bytes, offset 0 from the end gives 10 and offset 1 is
    // refused.
    if (base + offset < 0 || base + offset > size)
        return kInvalidArgument;

    position = base + offset;

    if (result != nullptr)
        *result = position;

    return kResultTrue;
}

tresult tellPosition (int64 position, int64* result)
{
    if (result == nullptr)
        return kInvalidArgument;

    *result = position;
    return kResultOk;
}
} // namespace host
