#pragma once

#include "core/processors/data/ProcessorWithExternalData.h"
#include "data/audio/MultiChannelAudioBuffer.h"

namespace vexa
{
/** Mixed into a module that plays one audio file from the pool, and follows it when it is reloaded. */
class AudioSampleProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    explicit AudioSampleProcessor (MainController*);
    ~AudioSampleProcessor() override;

    MultiChannelAudioBuffer& getBuffer() const { return *const_cast<AudioSampleProcessor*> (this)->getAudioFile (0); }

    /** The file's reference, its range and its loop, as properties of the module's own tree. */
    void saveAudioSampleState (juce::ValueTree&) const;
    void restoreAudioSampleState (const juce::ValueTree&);

private:
    struct ReloadListener;
    const std::unique_ptr<ReloadListener> reloadListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioSampleProcessor)
};
} // namespace vexa
