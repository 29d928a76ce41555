/*
 * Tries each pooled audio file in the effect's own slot, sorts the references by the length that
 * the slot then reports, and returns the samples of the last in that order.
 */
#pragma once

#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "data/ExternalDataHolder.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "pools/PoolCollection.h"

namespace vexa::test
{
/** Loads each of the product's responses into the effect's slot, and leaves the longest there. */
inline MultiChannelAudioBuffer::Samples loadLongestImpulse (MainController& controller)
{
    auto* effect = ProcessorHelpers::findProcessorWithId (controller.getMainSynthChain(), "HardcodedMasterFX1");
    auto& slot = *dynamic_cast<plyx::ExternalDataHolder&> (*effect).getAudioFile (0);
    // Ordered by length; of two equal lengths, the later reference replaces the earlier.
    std::map<int, juce::String> byLength;

    for (const auto& reference : controller.getPools().getAudioFilePool().collectReferences())
    {
        slot.fromBase64String (reference.getReferenceString());
        byLength[slot.getTotalRange().getLength()] = reference.getReferenceString();
    }

    // Needs a pool with at least one reference, as an empty map has no last entry.
    slot.fromBase64String (byLength.rbegin()->second);
    return slot.getWholeFile();
}
} // namespace vexa::test
