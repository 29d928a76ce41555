#include "core/processors/data/LookupTableProcessor.h"

namespace vexa
{
LookupTableProcessor::LookupTableProcessor (MainController* controller, int numTables)
    : ProcessorWithSingleStaticExternalData (controller, DataType::Table, numTables)
{
}

void LookupTableProcessor::addYValueConverter (Table::ValueTextConverter converter, Processor* offeredBy)
{
    if (dynamic_cast<LookupTableProcessor*> (offeredBy) == this)
    {
        ownConverter = std::move (converter);
    }
    else
    {
        std::erase_if (offers, [=] (const Offer& offer) { return offer.processor == nullptr || offer.processor == offeredBy; });
        offers.push_back ({ std::move (converter), offeredBy });
    }

    updateYValueConverters();
}

void LookupTableProcessor::updateYValueConverters()
{
    // Offers of processors that have gone count no more: counted, a global modulator that was the only one would leave
    // its unit on the tables after its disconnection, and one of two would keep the other's from being shown.
    std::erase_if (offers, [] (const Offer& offer) { return offer.processor == nullptr; });

    for (int i = 0; i < getNumDataObjects (DataType::Table); ++i)
        getTable (i)->setYTextConverter (offers.size() == 1 ? offers.front().converter : ownConverter);
}
} // namespace vexa
