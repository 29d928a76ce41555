/*
 * Frees each kind of zstd object with its matching library call, so that Handle can own it.
 * check() is needed because zstd returns errors in the same size_t as sizes.
 */
#include "compression/zstd/Handles.h"

#include <zstd.h>

namespace zstd::detail
{
void Release::operator() (ZSTD_CCtx* context) const noexcept { ZSTD_freeCCtx (context); }
void Release::operator() (ZSTD_DCtx* context) const noexcept { ZSTD_freeDCtx (context); }
void Release::operator() (ZSTD_CDict* digest) const noexcept { ZSTD_freeCDict (digest); }
void Release::operator() (ZSTD_DDict* digest) const noexcept { ZSTD_freeDDict (digest); }

size_t check (size_t sizeOrError)
{
    if (ZSTD_isError (sizeOrError))
        throw juce::String (ZSTD_getErrorName (sizeOrError));

    return sizeOrError;
}
} // namespace zstd::detail
