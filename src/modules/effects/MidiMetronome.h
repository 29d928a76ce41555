#pragma once

#include "base/threads/SpinLock.h"
#include "core/processors/effects/MasterEffectProcessor.h"

namespace vexa
{
/** Adds a click on each beat of the MIDI player that it is connected to, while that plays. */
class MidiMetronome final : public MasterEffectProcessor
{
public:
    static constexpr auto typeId = "MidiMetronome";

    /** What the metronome follows: a MIDI player publishes its position here each block. The metronome keeps it, so the
        player may go first.
    */
    struct PlaybackPosition
    {
        /** In quarter notes from the start of the sequence, at the start of the block. */
        std::atomic<double> quarters { 0.0 };
        /** How far the player moves in a sample; 0 follows the controller's tempo. */
        std::atomic<double> quartersPerSample { 0.0 };
        /** The loop, in quarter notes: a position that reaches its end goes on from its start. A length of 0 runs on. */
        std::atomic<double> loopEnd { 0.0 }, loopLength { 0.0 };
        std::atomic<bool> isPlaying { false };
    };

    enum Parameters
    {
        Enabled = 0,
        Volume,
        numParameters
    };

    MidiMetronome (MainController*, const juce::String& id);

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A simple metronome that connects to a MIDI player."; }

    /** The volume is in decibels. */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == Enabled ? 1.0f : 0.0f; }
    void setInternalAttribute (int index, float value) override;

    /** Message thread. Null disconnects it; the attribute listeners hear of the change. */
    void connectToPlayer (std::shared_ptr<const PlaybackPosition>);
    bool isConnected() const;

    bool hasTail() const override { return false; }
    void applyEffect (juce::AudioSampleBuffer&, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    std::atomic<bool> enabled { true };
    std::atomic<float> volume { 1.0f };
    /** The audio thread reads the position while it holds the lock. */
    mutable SpinLock playerLock;
    std::shared_ptr<const PlaybackPosition> player;

    // The audio thread's own.
    double lastBeat = 0.0, clickPhase = 0.0;
    int clickSamplesLeft = 0;
    bool isFollowing = false;
};
} // namespace vexa
