#pragma once

#include "nodes/runtime/data/DataBase.h"

namespace nodalis::core
{
/** A granular synthesiser over the audio file of its slot: while notes are held, grains of "GrainSize" start every
    spacing at "Position" in the file, each at the pitch of one held note, panned and detuned at random, with fades of a
    quarter of their length. Stereo only; it adds to its input.
*/
class granulator : public data::base
{
public:
    static constexpr NodeTraits traits {
        .id = "granulator", .description = "A granular synthesiser", .numDataObjects = { .audioFiles = 1 }
    };

    static constexpr int numGrains = 128, maxHeldNotes = 7;

    void createParameters (NodeParameterDataList&);
    void setPosition (double value) noexcept;
    void setPitch (double value) noexcept;
    void setGrainSize (double milliseconds) noexcept;
    void setDensity (double value) noexcept;
    void setSpread (double value) noexcept { spread = (float) value; }
    void setDetune (double value) noexcept { detune = std::clamp (value, 0.0, 1.0); }

    /** Under the data's write lock: every grain stops, and the held notes are let go. */
    void setExternalData (const plyx::ExternalData&, int slotIndex);

    void prepare (const PrepareSpecs&) noexcept;
    void reset() noexcept { clearNotesRequested = true; }
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;
    void handleVexaEvent (vexa::VexaEvent&) noexcept;

    /** Grain length in samples, spacing in samples and the gain that makes up for the overlap. */
    struct Timing
    {
        double grainLength = 0.0;
        int spacing = 400;
        float gainCompensation = 1.0f;
    };

    Timing getTiming() const noexcept;

private:
    struct Grain
    {
        enum State
        {
            Attack = 0,
            Sustain = 1,
            Release = 2,
            Free = 3
        };

        /** Adds its frame to the sums, and moves on. */
        void render (float& left, float& right) noexcept;

        double readPosition = 0.0, speed = 1.0;
        int fadeLength = 0;
        float fadeStep = 1.0f, envelope = 0.0f;
        int state = Free;
        float gain = 1.0f, leftGain = 1.0f, rightGain = 1.0f;
        std::span<const float> left, right;
    };

    template <typename Function>
    void withAudio (Function&&) noexcept;

    void renderFrame (float& left, float& right, const Timing&) noexcept;
    void startGrain (const Timing&) noexcept;
    void handleNoteOff (const vexa::VexaEvent&) noexcept;

    std::atomic<double> sampleRate { 44100.0 }, fileSampleRate { 44100.0 }, pitch { 1.0 }, density { 0.0 }, detune { 0.0 };
    std::atomic<float> position { 0.0f }, spread { 0.0f };
    std::atomic<int> grainSizeMs { 80 };
    std::atomic<double> pendingPitch { 0.0 }; // taken up by the grains at the next frame; 0 for none
    std::atomic<bool> clearNotesRequested { false };

    // The audio thread's.
    std::array<Grain, numGrains> grains;
    std::array<vexa::VexaEvent, maxHeldNotes + 1> heldNotes;
    std::array<vexa::VexaEvent, maxHeldNotes> sustainedNoteOffs;
    int numHeld = 0, numSustained = 0, frameCount = 0, nextGrainAt = 0, noteIndex = 0;
    bool sustain = false;
};
} // namespace nodalis::core
