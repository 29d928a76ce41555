#pragma once

#include "core/processors/Processor.h"
#include "data/Table.h"

namespace vexa
{
/** Shows a chain's modulation values in the unit of the effect's target, as the function gives them, while the effect
    lives; after that as a percentage.
*/
template <typename Effect, typename Function>
Table::ValueTextConverter makeChainValueText (Effect& effect, Function&& text)
{
    return [owner = juce::WeakReference<Processor> (&effect), text = std::forward<Function> (text)] (float value)
    {
        if (auto* live = dynamic_cast<Effect*> (owner.get()))
            return text (*live, value);

        return toPercentString (value);
    };
}
} // namespace vexa
