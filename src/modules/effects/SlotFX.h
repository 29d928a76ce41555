#pragma once

#include "core/processors/effects/HotswappableProcessor.h"
#include "core/processors/effects/MasterEffectProcessor.h"
#include "core/processors/registry/FactoryType.h"

namespace vexa
{
/** Holds one master effect, chosen by its type and exchanged while audio runs.

    setEffect(), clearEffect() and swap() run on the message or scripting thread. The new effect is made and prepared outside
    the locks, the exchange happens under the tree's locks, and the old effect is deleted later on the message thread.
*/
class SlotFX final : public MasterEffectProcessor, public HotswappableProcessor
{
public:
    static constexpr auto typeId = "SlotFX";

    /** Keeps out the effects that need voices, and slots within slots. */
    struct Constrainer final : FactoryType::Constrainer
    {
        bool allowType (const juce::Identifier&) const override;
        juce::String getDescription() const override { return "No poly FX"; }
    };

    SlotFX (MainController*, const juce::String& id);
    ~SlotFX() override;

    juce::Identifier getType() const override { return typeId; }
    juce::String getDescription() const override { return "A placeholder for another effect that can be swapped dynamically."; }

    float getAttribute (int) const override { return -1.0f; }
    void setInternalAttribute (int, float) override {}

    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 0; }
    Processor* getChildProcessor (int index) const override { return index == 0 ? wrapped.get() : nullptr; }

    //==============================================================================
    /** False for a type that the slot doesn't take, which leaves it clear. The second argument is not used. */
    bool setEffect (const juce::String& typeId, bool synchronously = false) override;
    bool swap (HotswappableProcessor* other) override;
    void clearEffect() override;

    juce::StringArray getModuleList() const override { return effectList; }
    Processor* getCurrentEffect() override { return wrapped.get(); }
    const Processor* getCurrentEffect() const { return wrapped.get(); }
    juce::String getCurrentEffectId() const override;
    juce::var getParameterProperties() const override { return {}; }

    /** -1 while the slot is clear. */
    int getCurrentIndex() const noexcept { return currentIndex; }
    bool isClear() const noexcept { return clear; }

    /** Whether the effect is a script's, which setEffect() compiles. */
    bool holdsScriptEffect() const noexcept { return scriptEffect; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void renderWholeBuffer (juce::AudioSampleBuffer&) override;
    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}

    void handleVexaEvent (const VexaEvent&) override;
    void startMonophonicVoice() override;
    void stopMonophonicVoice() override;
    void resetMonophonicVoice() override;
    void voicesKilled() override;
    bool hasTail() const override;
    bool isFadeOutPending() const override;
    void updateSoftBypass() override;
    void setSoftBypass (bool shouldBeBypassed, bool useRamp) override;
    bool isSuspendedOnSilence() const override { return false; }
    void setEventBuffer (VexaEventBuffer*) override;

    void restoreFromValueTree (const juce::ValueTree&) override;

private:
    /** Whether there is an effect that is audible. */
    MasterEffectProcessor* getActiveEffect() const noexcept;

    /** Prepares the effect, and makes it the slot's child. */
    void adopt (MasterEffectProcessor&);

    /** Puts the effect in place under the locks, with its index in the list, and has the one that was there deleted on
        the message thread. */
    void install (std::unique_ptr<MasterEffectProcessor>, int index);

    std::atomic<int> currentIndex { -1 };
    juce::StringArray effectList;
    std::atomic<bool> clear { true };
    std::atomic<bool> scriptEffect { false };
    std::unique_ptr<MasterEffectProcessor> wrapped;
};
} // namespace vexa
