#include "core/controller/SafeFunctionCall.h"

#include "core/processors/Processor.h"

namespace vexa
{
SafeFunctionCall::SafeFunctionCall (Processor* target, Function job) : processor (target), function (std::move (job)) {}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    if (auto* target = processor.get(); target != nullptr && ! target->isWaitingForDeletion() && function != nullptr)
        return function (target);

    return processor.wasObjectDeleted() ? Status::processorDeleted : Status::noProcessor;
}
} // namespace vexa
