#pragma once

#include <juce_core/juce_core.h>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;
struct ZSTD_CDict_s;
struct ZSTD_DDict_s;

// Ownership and errors of libzstd's objects, without its header.
namespace zstd::detail
{
struct Release
{
    void operator() (ZSTD_CCtx_s*) const noexcept;
    void operator() (ZSTD_DCtx_s*) const noexcept;
    void operator() (ZSTD_CDict_s*) const noexcept;
    void operator() (ZSTD_DDict_s*) const noexcept;
};

template <typename Object>
using Handle = std::unique_ptr<Object, Release>;

template <typename Object>
Handle<Object> adopt (Object* created)
{
    if (created == nullptr)
        throw std::bad_alloc();

    return Handle<Object> (created);
}

/** Passes a size through; throws the name of an error code as a juce::String. */
size_t check (size_t sizeOrError);
} // namespace zstd::detail
