#include "core/processors/data/AudioSampleProcessor.h"

namespace vexa
{
AudioSampleProcessor::AudioSampleProcessor (MainController* controller)
    : ProcessorWithSingleStaticExternalData (controller, DataType::AudioFile, 1)
{
}

void AudioSampleProcessor::saveAudioSampleState (juce::ValueTree& tree) const
{
    const auto& file = getBuffer();
    const auto range = file.getCurrentRange(), loop = file.getLoopRange();

    tree.setProperty ("FileName", file.toBase64String(), nullptr);
    tree.setProperty ("min", range.getStart(), nullptr);
    tree.setProperty ("max", range.getEnd(), nullptr);
    tree.setProperty ("loopStart", loop.getStart(), nullptr);
    tree.setProperty ("loopEnd", loop.getEnd(), nullptr);
}

void AudioSampleProcessor::restoreAudioSampleState (const juce::ValueTree& tree)
{
    auto& file = getBuffer();
    file.fromBase64String (tree["FileName"].toString());
    file.setRange ({ (int) tree["min"], (int) tree["max"] });
    file.setLoopRange ({ (int) tree["loopStart"], (int) tree["loopEnd"] });
}
} // namespace vexa
