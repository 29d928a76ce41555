#pragma once

#include "pools/PoolDataTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The pictures of pool entries that the tables drag and preview, each at the width asked for.
namespace vexa::PoolPreviews
{
/** The placeholder when the entry has no image. */
juce::Image createImagePreview (const juce::Image*, int width);

/** A frame a sample, over keys and velocities, on a 128 pixel high picture. */
juce::Image createSampleMapPreviewImage (const juce::ValueTree*, int width);

/** The notes in white on 200 pixels. */
juce::Image createMidiFilePreviewImage (const MidiFileReference*, int width);

/** The peaks of each channel, on 100 pixels a channel. */
juce::Image createAudioPreviewImage (const juce::AudioBuffer<float>*, int width);
} // namespace vexa::PoolPreviews
