#pragma once

#include "pools/PoolDataTypes.h"
#include "ui/style/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The icons of the pool tables, and the pictures of pool entries that they drag and preview, each at the width asked for.
namespace vexa::PoolTableHelpers
{
/** "preview" and "reload". A name is normalised as a link path is, unless it starts with "http". */
class Factory final : public PathFactory
{
public:
    Factory();

    juce::String getId() const override { return "Pool Table Icons"; }
    juce::Path createPath (const juce::String& name) const override;
};

/** The placeholder when the entry has no image. */
juce::Image createImagePreview (const juce::Image*, int width);

/** A frame a sample, over keys and velocities, on a 128 pixel high picture. */
juce::Image createSampleMapPreviewImage (const juce::ValueTree*, int width);

/** The notes in white on 200 pixels. */
juce::Image createMidiFilePreviewImage (const MidiFileReference*, int width);

/** The peaks of one or two channels, one above the other, on 150 pixels. */
juce::Image createAudioPreviewImage (const juce::AudioBuffer<float>*, int width);
} // namespace vexa::PoolTableHelpers
