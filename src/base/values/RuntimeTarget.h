#pragma once

/** How compiled nodes reach things that exist only at run time, such as a global cable. */
namespace vexa::runtime_target
{
struct source_base;

/** What a source hands to a target. A source that takes no targets leaves the functions null. */
struct connection
{
    /** -1 and 0 without a source. */
    int sourceHash() const noexcept;
    int sourceType() const noexcept;

    source_base* source = nullptr;
    bool (*connect) (source_base*, void* target) = nullptr;
    bool (*disconnect) (source_base*, void* target) = nullptr;
    void (*send) (source_base*, double value) = nullptr;
};

struct source_base
{
    virtual ~source_base() = default;

    virtual int getRuntimeHash() const noexcept = 0;
    virtual int getRuntimeType() const noexcept = 0;
    virtual connection makeConnection() { return { .source = this }; }
};

inline int connection::sourceHash() const noexcept { return source != nullptr ? source->getRuntimeHash() : -1; }
inline int connection::sourceType() const noexcept { return source != nullptr ? source->getRuntimeType() : 0; }
} // namespace vexa::runtime_target
