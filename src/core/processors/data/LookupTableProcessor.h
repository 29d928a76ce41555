#pragma once

#include "core/processors/Processor.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "data/Table.h"

namespace vexa
{
/** Mixed into a module that has tables. */
class LookupTableProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    LookupTableProcessor (MainController*, int numTables);

    /** Null for an index out of range. */
    SampleLookupTable* getLookupTable (int index = 0) { return dynamic_cast<SampleLookupTable*> (getTable (index)); }

    /** Offers a way to show the tables' values. This module's own is used unless exactly one other module has made an offer. */
    void addYValueConverter (Table::ValueTextConverter, Processor* offeredBy);

    /** Forgets the offers of modules that have gone, and gives the tables the converter that holds now. */
    void updateYValueConverters();

private:
    struct Offer
    {
        Table::ValueTextConverter converter;
        juce::WeakReference<Processor> processor;
    };

    Table::ValueTextConverter ownConverter = toPercentString;
    std::vector<Offer> offers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LookupTableProcessor)
};
} // namespace vexa
