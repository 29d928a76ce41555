/*
 * Mixes a short decaying sine click into the first two channels while a connected player runs.
 * connectToPlayer swaps the player under playerLock; applyEffect copies the published position
 * under the same lock and then works from that copy alone. Position, rate and loop give a beat
 * number for each sample, and a number unlike the last one starts a click. The click's phase and
 * remaining length outlive the call, so a click may run across several blocks.
 */
#include "modules/effects/MidiMetronome.h"

#include "core/controller/MainController.h"

#include <mutex>
#include <numbers>

namespace vexa
{
namespace
{
constexpr double clickFrequency = 1500.0, clickSeconds = 0.03;

// The player adds its position up block by block; this much short of a beat counts as on it.
constexpr double beatTolerance = 1.0e-6;
} // namespace

MidiMetronome::MidiMetronome (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    finaliseModChains();
    addParameterIds ({ "Enabled", "Volume" });
}

float MidiMetronome::getAttribute (int index) const
{
    switch (index)
    {
        case Enabled: return enabled ? 1.0f : 0.0f;
        case Volume: return juce::Decibels::gainToDecibels (volume.load(), -100.0f);
        default: return 0.0f;
    }
}

void MidiMetronome::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Enabled: enabled = value > 0.5f; break;
        // The level is kept as a gain, capped at 12 dB (about 3.98). At -100 dB and below the gain
        // is 0, which getAttribute reports as -100.
        case Volume: volume = juce::Decibels::decibelsToGain (std::min (value, 12.0f), -100.0f); break;
        default: break;
    }
}

void MidiMetronome::connectToPlayer (std::shared_ptr<const PlaybackPosition> newPlayer)
{
    {
        const std::scoped_lock guard (playerLock);
        // The swap leaves the former player in the parameter, so if this was its last owner it is
        // destroyed only after the lock is released.
        std::swap (player, newPlayer);
    }

    getDispatcher().sendAttributeChangeMessage (Enabled, dispatch::DispatchType::async);
}

bool MidiMetronome::isConnected() const
{
    const std::scoped_lock guard (playerLock);
    return player != nullptr;
}

void MidiMetronome::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    struct Published
    {
        double quarters, quartersPerSample, loopEnd, loopLength;
    };

    std::optional<Published> published;

    // Trying the lock keeps the audio thread from waiting for another thread; a block that finds
    // it taken is handled like a stopped player.
    if (const std::unique_lock guard (playerLock, std::try_to_lock); guard.owns_lock() && player != nullptr && enabled && player->isPlaying)
        published = Published { player->quarters.load(), player->quartersPerSample.load(), player->loopEnd.load(),
                                 player->loopLength.load() };

    const auto sampleRate = getSampleRate();

    if (! published || sampleRate <= 0.0)
    {
        isFollowing = false;
        clickSamplesLeft = 0;
        return;
    }

    const auto [position, publishedRate, loopEnd, loopLength] = *published;

    // Starting in the middle of a beat waits for the next one; starting on one clicks at once.
    if (! isFollowing)
    {
        isFollowing = true;
        // At 2.3 this gives 2, the beat already under way, so nothing sounds until 3; at 2.0 it
        // gives 1, so beat 2 clicks on the first sample.
        lastBeat = std::ceil (position - beatTolerance) - 1.0;
    }

    auto quartersPerSample = publishedRate;

    if (quartersPerSample <= 0.0)
    {
        const auto bpm = getMainController()->getBpm();
        quartersPerSample = (bpm > 0.0 ? bpm : 120.0) / 60.0 / sampleRate;
    }

    const auto clickLength = (int) (clickSeconds * sampleRate);
    const float level = volume;

    for (int i = 0; i < numSamples; ++i)
    {
        // A new beat starts a click; a jump back to an earlier beat too.
        auto now = position + i * quartersPerSample;

        // With a loop from 0 to 4, position 4.01 becomes 0.01, and beat 0 after beat 3 clicks.
        if (loopLength > 0.0 && now >= loopEnd)
            now -= loopLength;

        if (const auto beat = std::floor (now + beatTolerance); beat != lastBeat)
        {
            lastBeat = beat;
            clickSamplesLeft = clickLength;
            clickPhase = 0.0;
        }

        if (clickSamplesLeft <= 0)
            continue;

        // Falls from 1 towards 0 and is squared below; the phase starts at 0, so the click begins
        // without a step.
        const auto envelope = (float) clickSamplesLeft-- / (float) clickLength;
        const auto click = level * envelope * envelope * (float) std::sin (clickPhase);
        clickPhase += 2.0 * std::numbers::pi * clickFrequency / sampleRate;

        for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
            buffer.addSample (channel, startSample + i, click);
    }
}

juce::ValueTree MidiMetronome::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();
    saveAttribute (tree, Enabled);
    saveAttribute (tree, Volume);
    return tree;
}

void MidiMetronome::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);
    loadAttribute (tree, Enabled, getDefaultValue (Enabled));
    loadAttribute (tree, Volume);
}
} // namespace vexa
