#pragma once

#include "core/controller/LockHelpers.h"
#include "core/processors/Processor.h"

namespace vexa
{
/** Keeps walks over the tree and the audio thread out while a module's children change. A module that is off air needs neither. */
class ScopedTreeLock
{
public:
    explicit ScopedTreeLock (Processor& processor) : ScopedTreeLock (processor.getMainController(), processor.isOnAir()) {}

    ScopedTreeLock (MainController* controller, bool shouldLock)
        : iteratorLock (controller, LockHelpers::Type::IteratorLock, shouldLock),
          audioLock (controller, LockHelpers::Type::AudioLock, shouldLock)
    {
    }

private:
    LockHelpers::ScopedTypeLock iteratorLock, audioLock;
};
} // namespace vexa
