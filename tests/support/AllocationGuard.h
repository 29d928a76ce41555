#pragma once

namespace vexa::test
{
/** Makes the calling thread an audio thread for a scope: the test fails if it allocates or frees heap memory. */
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

private:
    long callsAtStart;
};
} // namespace vexa::test
