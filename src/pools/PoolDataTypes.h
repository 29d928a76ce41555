#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace vexa
{
/** Makes a MIDI file or a text cheap to copy: all copies share one. */
template <typename Content>
class SharedFileReference
{
public:
    Content& getFile() const noexcept { return shared->content; }

    const juce::String& getId() const noexcept { return shared->id; }
    void setId (const juce::String& id) { shared->id = id; }

private:
    struct SharedObject
    {
        Content content;
        juce::String id;
    };

    std::shared_ptr<SharedObject> shared = std::make_shared<SharedObject>();
};

using MidiFileReference = SharedFileReference<juce::MidiFile>;
using TextFileReference = SharedFileReference<juce::String>;

namespace PoolHelpers
{
// The loaders read a resource in the form that it has on disk, and describe it in the metadata. False if it is of no use.

/** "SampleRate", "LoopEnabled", "LoopStart" and "LoopEnd" (the loop's last sample), then whatever the format has. */
bool loadData (std::unique_ptr<juce::InputStream>, juce::AudioBuffer<float>&, juce::NamedValueSet& metadata);
bool loadData (std::unique_ptr<juce::InputStream>, juce::Image&, juce::NamedValueSet& metadata);

/** XML from a file, and the stream form of a value tree from anything else. */
bool loadData (std::unique_ptr<juce::InputStream>, juce::ValueTree&, juce::NamedValueSet& metadata);
bool loadData (std::unique_ptr<juce::InputStream>, MidiFileReference&, juce::NamedValueSet& metadata);
bool loadData (std::unique_ptr<juce::InputStream>, TextFileReference&, juce::NamedValueSet& metadata);

// For the pool tables: bytes of audio and of images, samples of a map, four times the beats of a MIDI file, characters of a text.
juce::int64 getSizeFigure (const juce::AudioBuffer<float>&);
juce::int64 getSizeFigure (const juce::Image&);
juce::int64 getSizeFigure (const juce::ValueTree&);
juce::int64 getSizeFigure (const MidiFileReference&);
juce::int64 getSizeFigure (const TextFileReference&);
} // namespace PoolHelpers
} // namespace vexa
