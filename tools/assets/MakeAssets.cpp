// halvane-make-assets FOLDER: writes the impulse responses into FOLDER/AudioFiles, and the artwork into FOLDER/Images.

#include "assets/Artwork.h"
#include "assets/ImpulseSynthesis.h"
#include "base/files/SafeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <future>
#include <iostream>

namespace
{
juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& samples)
{
    juce::MemoryBlock file;
    // The writer takes over the stream, which fills the block, so the block is declared first and
    // outlives both.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (new juce::MemoryOutputStream (file, false), assets::impulseSampleRate, 2, 24, {}, 0));

    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    // Destroying the writer completes the WAV header and deletes the stream, which trims the block
    // to the bytes written. Returned before this, the block would not hold a finished file.
    writer.reset();
    return file;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: halvane-make-assets FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI fontsAndImages;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // Atomic because the impulse threads and the main thread all set it through write.
    std::atomic<bool> hasFailed { false };

    const auto write = [&] (const juce::String& path, const juce::MemoryBlock& content)
    {
        if (const auto result = vexa::replaceFile (folder.getChildFile (path), content); result.failed())
        {
            std::cerr << "halvane-make-assets: " << result.getErrorMessage() << "\n";
            hasFailed = true;
        }
    };

    std::vector<std::future<void>> impulses;

    // Each recipe has a thread of its own. The captured reference leads to an element of the
    // static table, not to a loop copy, so it stays valid after its iteration.
    for (const auto& recipe : assets::impulseRecipes)
        impulses.push_back (
            std::async (std::launch::async, [&]
                        { write ("AudioFiles/" + juce::String (recipe.name) + ".wav", encodeWav (assets::synthesiseImpulse (recipe))); }));

    const auto background = assets::drawBackground();
    write ("Images/Halvane BK v1.jpg", assets::encodeJpeg (background));

    for (const auto& knob : assets::layout::knobs)
        write ("Images/" + juce::String (knob.parameter) + ".jpg", assets::encodeJpeg (assets::drawFilmstrip (knob, background)));

    // Waits for each thread, and rethrows what it threw. Only after this is hasFailed final.
    for (auto& impulse : impulses)
        impulse.get();

    return hasFailed ? 1 : 0;
}
