#include "core/controller/ServiceSlots.h"

namespace vexa
{
void* ServiceSlots::find (const std::type_info& type) const noexcept
{
    for (const auto* slot = newest.load(); slot != nullptr; slot = slot->older)
        if (*slot->type == type)
            return slot->service.get();

    return nullptr;
}

void ServiceSlots::add (const std::type_info& type, std::shared_ptr<void> service)
{
    newest = new Slot { &type, std::move (service), newest };
}

void ServiceSlots::clear()
{
    // Each leaves the list before it dies, so that its destructor finds the older ones but not itself.
    while (const std::unique_ptr<Slot> slot { newest.load() })
        newest = slot->older;
}
} // namespace vexa
