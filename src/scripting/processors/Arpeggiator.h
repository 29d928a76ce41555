#pragma once

#include "scripting/processors/BuiltInMidiProcessors.h"

#include <atomic>

namespace vexa
{
class ScriptComboBox;
class ScriptSliderPack;

/** Plays the held keys one step per tick of its timer, over an octave range, at a tempo-synced speed, with a semitone
    offset, velocity and length per step taken from three slider packs.

    The callbacks run on the audio thread. A control, the MPE mode or the bypass state that asks for a reset from another
    thread leaves the request here, and the next callback carries it out before anything else: the key and note lists
    belong to the audio thread alone.
*/
class Arpeggiator final : public HardcodedScriptProcessor, public MpeFollower, private Processor::BypassListener
{
public:
    static constexpr auto typeId = "Arpeggiator";

    Arpeggiator (MainController*, const juce::String& id);
    ~Arpeggiator() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A arpeggiator module"; }

    void mpeModeChanged (bool enabled) override;

    // Its parameters are the sixteen controls that it names, not its components in their order.
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;
    float getDefaultValue (int index) const override;
    int getNumParameters() const override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override;
    int getParameterIndexForIdentifier (const juce::Identifier&) const override;
    juce::String getPluginParameterName (int index) const override;

private:
    /** Low byte the note number, high byte the channel. Lists compare entries by the note alone. */
    struct NoteEntry
    {
        std::uint8_t note = 0xff, channel = 0xff;

        bool isEmpty() const noexcept { return note == 0xff && channel == 0xff; }
        bool operator== (const NoteEntry& other) const noexcept { return note == other.note; }
    };

    using NoteList = std::vector<NoteEntry>;

    enum PendingWork : int
    {
        clearKeys = 1,
        stopNotes = 2,
        resetSteps = 4,
        releaseHeldKeys = 8,
        changeDirection = 16,
        setStep = 32
    };

    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onController() override;
    void onTimer (int offsetInBuffer) override;
    void onControl (ScriptComponent*, const juce::var&) override;
    void onAllNotesOff() override;

    void bypassStateChanged (Processor*, bool bypassed) override;

    /** From any thread: an all-notes-off goes out at once, the rest waits for the audio thread. */
    void requestReset (bool shouldStopNotes, bool withAllNotesOff, bool shouldClearKeys);
    void runPendingWork();

    void reset (bool shouldStopNotes);
    void resetPosition() noexcept;
    void stopSoundingNotes (int delay);
    void playStep();
    int playEntry (NoteEntry);
    void playCurrentStep();

    bool accepts (int channel) const noexcept;
    bool isBypassOn() const;
    int getInt (ScriptComponent*) const;
    float getPackValue (ScriptSliderPack*, int index, bool markAsDisplayed) const;
    int getNumSliders (ScriptSliderPack*) const;
    int getComponentIndexForParameter (int parameterIndex) const noexcept;
    void setCurrentValueDisplay (int value);

    std::atomic<bool> consumeInput { true };
    std::atomic<int> inputChannel { 0 }, outputChannel { 0 };
    std::atomic<int> mpeStartChannel { 2 }, mpeEndChannel { 16 };
    std::atomic<int> directionMode { 1 };
    std::atomic<int> requestedStep { 0 };
    std::atomic<bool> holdOn { false };
    std::atomic<int> pendingWork { 0 };

    NoteList heldKeys, sortedKeys, releasedWhileHeld, sequence, sortedSequence;
    std::vector<std::uint16_t> soundingNotes, stepIds, chordExtraIds;

    struct MpeValues
    {
        std::uint8_t pressure = 0, slide = 64;
        int pitchBend = 8192;
    };

    std::array<MpeValues, 17> mpeValues {};

    double bpm = 60.0, beatsPerSecond = 1.0, stepDuration = 1.0;
    static constexpr double minimumStepDuration = 0.04;
    int minimumNoteLength = 0;

    int position = 0, direction = 1;
    bool randomMode = false;
    int currentStep = 0, stepResetCounter = 0;
    NoteEntry currentNote;
    int currentVelocity = 0, currentNoteLength = 0;
    bool timerRunning = false, shuffleToggle = false, tieActive = false;
    double chordStartTime = 0.0;

    juce::Random random;

    /** The names of the parameters, and the index of the component that each names, made off the audio thread. */
    std::array<juce::Identifier, 16> parameterNames;
    std::array<int, 16> componentIndexes {};

    ScriptComponent *bypassButton = nullptr, *resetButtonComponent = nullptr, *numStepSlider = nullptr, *stepReset = nullptr, *stepSkipSlider = nullptr,
                    *sortKeysButton = nullptr, *speedKnob = nullptr, *sequenceComboBox = nullptr, *octaveRange = nullptr,
                    *shuffle = nullptr, *currentValue = nullptr, *enableTie = nullptr, *channelSelector = nullptr,
                    *outputChannelSelector = nullptr, *mpeStart = nullptr, *mpeEnd = nullptr, *holdButton = nullptr;
    ScriptSliderPack *semiToneSliderPack = nullptr, *velocitySliderPack = nullptr, *lengthSliderPack = nullptr;
};
} // namespace vexa
