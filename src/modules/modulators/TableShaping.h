#pragma once

#include "core/processors/data/LookupTableProcessor.h"

namespace vexa
{
/** How the modulators that follow another value shape it: through the module's first table if that is on, then turned
    upside down if that is on. The table is told of the input, for its display.
*/
inline float shapeThroughTable (LookupTableProcessor& module, float input, bool useTable, bool inverted)
{
    if (useTable)
        if (auto* table = module.getLookupTable())
            input = table->getInterpolatedValue (input, juce::sendNotificationAsync);

    return inverted ? 1.0f - input : input;
}
} // namespace vexa
