/*
 * Turns one group note into voices of the group's children and renders them as one voice. Starting
 * a note fixes which children play, the unison count and whether FM runs, then files the child
 * voices in slots by unison copy. Each block renders those voices into the group voice's buffer,
 * with FM the modulator before the carrier, and then applies the group's effects and gain. The
 * slots point to the children's voices, so ended voices are taken out and a reset empties them. A
 * bit set of voice indices decides when the group voice ends.
 */
#include "modules/synths/ModulatorSynthGroupVoice.h"

#include "core/controller/MainController.h"

#include <numbers>

namespace vexa
{
namespace
{
constexpr int maxUnisonIndex = maxNumVoices;

// Where the two chains of the group sit among the chain entries, after gain and pitch.
constexpr int detuneEntry = (int) ModulatorSynth::numBasicEntries, spreadEntry = detuneEntry + 1;
} // namespace

void ModulatorSynthGroup::GroupVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    // Sized for the longest block, so that no block can pass their end.
    if ((size_t) samplesPerBlock > fmModulation.size())
    {
        fmModulation.assign ((size_t) samplesPerBlock, 1.0f);
        carrierPitch.assign ((size_t) samplesPerBlock, 1.0f);
    }
}

void ModulatorSynthGroup::GroupVoice::startNote (int noteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (noteNumber, velocity, sound, pitchWheel);
    uptimeDelta = 1.0;
    fmActive = group.fmIsCorrectlySetup;

    auto* carrier = group.getFmCarrier();
    auto* modulator = group.getFmModulator();

    // Settled once per note: carrier and modulator with FM, the carrier alone if one is chosen
    // without FM, or else each child that is not bypassed. The flags go by position in the child
    // list.
    for (int i = 0; i < group.children.size(); ++i)
    {
        auto* child = group.children[i];
        plays[(size_t) i] = fmActive             ? (child == carrier || child == modulator)
                            : carrier != nullptr ? child == carrier
                                                 : ! child->isBypassed();
    }

    // Copied for the life of the note, because rendering works out the same unison indices again
    // to find the slots. A changed amount would make it look in the wrong ones.
    unisonVoiceAmount = group.unisonVoiceAmount;
    activeChildVoices.reset();

    // One modulator voice serves all unison copies, so it takes the group voice's own index
    // instead of a unison index.
    if (fmActive)
        modulatorVoice = startChild (*modulator, getVoiceIndex(), true);

    for (int i = 0; i < unisonVoiceAmount; ++i)
    {
        // Group voice 5 with 3 copies gets the indices 15, 16 and 17, which fall into slots 15, 0
        // and 1. Up to 16 consecutive indices never share a slot.
        const auto unisonIndex = unisonVoiceAmount * getVoiceIndex() + i;

        if (unisonIndex >= maxUnisonIndex)
            break;

        for (int c = 0; c < group.children.size(); ++c)
            if (auto* child = group.children[c]; plays[(size_t) c] && child != modulator && (! fmActive || child == carrier))
                startChild (*child, unisonIndex, false);
    }
}

void ModulatorSynthGroup::GroupVoice::stopNote (float velocity, bool allowTailOff)
{
    if (isInactive())
        return;

    // Each child voice is released by its own index, whichever copy it plays; the FM modulator's voice is among them.
    for (auto& slot : slots)
        for (auto* childVoice : slot)
            childVoice->stopNote (velocity, allowTailOff);

    dropEndedChildVoices();
    ModulatorSynthVoice::stopNote (velocity, allowTailOff);
}

// An envelope in the group's gain chain can end the voice before its children do. Without an
// active one, or with the chain bypassed, only a finished kill fade ends it here.
void ModulatorSynthGroup::GroupVoice::checkRelease()
{
    const auto& gainChain = group.getGainChain();

    if (hasKillFadeEnded() || (! gainChain.isBypassed() && gainChain.hasActivePolyEnvelopes() && ! gainChain.isPlaying (getVoiceIndex())))
        resetVoice();
}

// Resets the child voices through the slots before emptying them, since the slots are the full
// record of the voices that belong to this note.
void ModulatorSynthGroup::GroupVoice::resetVoice()
{
    ModulatorSynthVoice::resetVoice();
    modulatorVoice = nullptr;

    for (auto& slot : slots)
    {
        for (auto* childVoice : slot)
            resetChildVoice (*childVoice);

        slot.clear();
    }

    activeChildVoices.reset();
}

void ModulatorSynthGroup::GroupVoice::calculateBlock (int startSample, int numSamples)
{
    voiceBuffer.clear (startSample, numSamples);
    // Both modulation values are read once, at the first sample, and hold for the whole block.
    detuneModValue = group.modChains[detuneEntry].getValueAt (startSample);
    spreadModValue = group.modChains[spreadEntry].getValueAt (startSample);

    if (fmActive)
        renderFrequencyModulation (startSample, numSamples);
    else
        renderChildren (startSample, numSamples);

    group.getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
    applyGainModulation (startSample, numSamples);

    // The voice ends with the last of its child voices, once their last samples have had the group's processing.
    if (activeChildVoices.none())
        resetVoice();
}

// The child voices stay in their slots while they fade; finishChildVoice applies the fade, and
// they are dropped once inactive.
void ModulatorSynthGroup::GroupVoice::killWithChildren() noexcept
{
    killVoice();

    for (auto& slot : slots)
        for (auto* childVoice : slot)
            childVoice->killVoice();
}

int ModulatorSynthGroup::GroupVoice::getNumChildVoices() const noexcept
{
    int count = 0;

    for (const auto& slot : slots)
        count += slot.size();

    return count;
}

void ModulatorSynthGroup::GroupVoice::forgetChildren()
{
    resetVoice();
    plays.fill (false);
}

// Places the copies evenly between -1 and 1 and derives pitch, level and pan from the position.
// Four copies sit at -1, -1/3, 1/3 and 1, each at a level of 1 / sqrt(4) = 0.5. The results stay
// in members that renderCopy reads right afterwards.
void ModulatorSynthGroup::GroupVoice::computeUnisonParameters (int unisonIndex) noexcept
{
    const auto n = unisonVoiceAmount;

    // A single copy has no position to spread from, and the division by n - 1 below would be by
    // zero.
    if (n == 1)
    {
        unisonPitchFactor = unisonGain = unisonLeftGain = unisonRightGain = detuneModValue = spreadModValue = 1.0f;
        return;
    }

    const auto detune = (float) group.unisonDetune.load();
    const auto spread = group.unisonSpread.load();
    const auto position = ((float) (unisonIndex % n) / (float) (n - 1)) * 2.0f - 1.0f;

    unisonGain = 1.0f / std::sqrt ((float) n);
    // Detune counts in semitones: position 1 with a detune of 12 and a modulation value of 1.0
    // gives exp2(1) = 2, an octave up.
    unisonPitchFactor = std::exp2 (position * detune * detuneModValue / 12.0f);

    const auto pan = position * 100.0f * spread * spreadModValue;

    if (pan == 0.0f)
    {
        unisonLeftGain = unisonRightGain = 1.0f;
        return;
    }

    // Equal-power panning, scaled so that the centre gives 1.0 on both sides, as in the shortcut
    // above. Hard left, p = -1, gives cos(0) * sqrt(2) = 1.414 on the left and 0 on the right. The
    // clamp stops a modulated spread from turning past either side.
    const auto p = std::clamp (pan / 100.0f, -1.0f, 1.0f);
    unisonLeftGain = std::cos ((p + 1.0f) * std::numbers::pi_v<float> * 0.25f) * std::numbers::sqrt2_v<float>;
    unisonRightGain = std::sin ((p + 1.0f) * std::numbers::pi_v<float> * 0.25f) * std::numbers::sqrt2_v<float>;
}

// Tries to start one voice for each sound the child has lined up. The modulator stops after its
// first started voice, as FM reads a single one. Null means that nothing was started.
ModulatorSynthVoice* ModulatorSynthGroup::GroupVoice::startChild (ModulatorSynth& child, int unisonIndex, bool isModulator)
{
    if (unisonIndex >= maxUnisonIndex)
        return nullptr;

    const auto& event = getCurrentEvent();
    const auto note = event.getNoteNumber() + event.getTransposeAmount();
    auto& slot = slots[(size_t) (unisonIndex % maxUnisonVoices)];
    ModulatorSynthVoice* started = nullptr;

    for (auto* sound : child.getSoundsToBeStarted())
    {
        // A copy that finds no free voice or no room in its slot is left out, rather than the group's voices being reset:
        // that would cut every note that the group plays for the want of one copy.
        auto* childVoice = child.getFreeVoice (sound, note);

        if (childVoice == nullptr || slot.size() == maxChildVoicesPerSlot)
            continue;

        if (! isModulator)
            activeChildVoices.set ((size_t) childVoice->getVoiceIndex());

        childVoice->setStartUptime (group.getMainController()->getUptime());
        childVoice->initFromEvent (event);

        // With unison, each voice gets a random extra offset of 0 to 440 samples, so that the
        // copies do not all start in step. It adds to the voice's event, so initFromEvent comes
        // first.
        if (unisonVoiceAmount != 1)
            childVoice->addToEventStartOffset (random.nextInt (441));

        child.preStartVoice (childVoice->getVoiceIndex(), event);
        child.startVoiceWithSound (childVoice, sound, event);

        // The modulator's voice is held in its slot as the others, but it is not among the voices that keep the group voice alive.
        slot.insert (childVoice);
        started = childVoice;

        if (isModulator)
            return childVoice;
    }

    return started;
}

void ModulatorSynthGroup::GroupVoice::resetChildVoice (ModulatorSynthVoice& childVoice)
{
    forgetChildVoice (childVoice);
    auto& child = *childVoice.getOwnerSynth();
    child.setOutputLevels (0.0f, 0.0f);
    childVoice.resetVoice();
    child.removePendingVoices();
}

void ModulatorSynthGroup::GroupVoice::dropEndedChildVoices() noexcept
{
    for (auto& slot : slots)
    {
        // Runs backwards, so that removing an entry cannot make the loop skip one it has yet to
        // check.
        for (int i = slot.size(); --i >= 0;)
        {
            if (slot[i]->isInactive())
            {
                forgetChildVoice (*slot[i]);
                slot.removeElement (i);
            }
        }
    }
}

void ModulatorSynthGroup::GroupVoice::forgetChildVoice (const ModulatorSynthVoice& childVoice) noexcept
{
    // A voice index names a voice of one child only, so the modulator's voice may share its index with a carrier voice.
    if (&childVoice == modulatorVoice)
        modulatorVoice = nullptr;
    else
        activeChildVoices.reset ((size_t) childVoice.getVoiceIndex());
}

// Computes the child's modulation first, because the group's pitch is multiplied into it: a child
// factor of 2.0 under a group factor of 0.5 gives 1.0. The samples come later, from
// finishChildVoice, which leaves room to change the carrier's pitch in between.
void ModulatorSynthGroup::GroupVoice::renderChildVoice (ModulatorSynth& child, ModulatorSynthVoice& childVoice, int startSample,
                                                        int numSamples, double pitchFactor)
{
    const auto* groupPitch = group.getPitchValues();
    child.calculateModulationValuesForVoice (&childVoice, startSample, numSamples);

    if (auto* childPitch = child.getPitchValues())
    {
        if (groupPitch != nullptr)
            juce::FloatVectorOperations::multiply (childPitch + startSample, groupPitch + startSample, numSamples);
    }
    else if (groupPitch != nullptr)
    {
        child.overwritePitchValues (groupPitch, startSample, numSamples);
    }

    childVoice.applyPitchFactor (pitchFactor);
}

// The release check comes last, after this block's samples are written, and may end the voice.
// Callers therefore look at isInactive() afterwards.
void ModulatorSynthGroup::GroupVoice::finishChildVoice (ModulatorSynthVoice& childVoice, int startSample, int numSamples)
{
    childVoice.calculateBlock (startSample, numSamples);

    if (childVoice.isBeingKilled())
        childVoice.applyKillFade (startSample, numSamples);

    if (childVoice.hasReceivedNoteOff() || childVoice.isBeingKilled())
        childVoice.checkRelease();
}

void ModulatorSynthGroup::GroupVoice::mixChildVoice (const ModulatorSynthVoice& childVoice, float leftGain, float rightGain,
                                                     int startSample, int numSamples, bool& first)
{
    auto* left = voiceBuffer.getWritePointer (0, startSample);
    auto* right = voiceBuffer.getWritePointer (1, startSample);
    const auto* sourceLeft = childVoice.getVoiceValues (0, startSample);
    const auto* sourceRight = childVoice.getVoiceValues (1, startSample);
    const auto mono = group.forceMono.load();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = mono ? (sourceLeft[i] + sourceRight[i]) * 0.5f : sourceLeft[i];
        const auto r = mono ? l : sourceRight[i];

        if (first)
        {
            left[i] = l * leftGain;
            right[i] = r * rightGain;
        }
        else
        {
            left[i] += l * leftGain;
            right[i] += r * rightGain;
        }
    }

    first = false;
}

void ModulatorSynthGroup::GroupVoice::renderCopy (ModulatorSynth& child, int unisonIndex, int startSample, int numSamples, bool& first,
                                                  bool isCarrier)
{
    if (unisonIndex >= maxUnisonIndex || child.isSoftBypassed())
        return;

    computeUnisonParameters (unisonIndex);

    const auto leftGain = child.getGain() * unisonLeftGain * unisonGain * child.getBalance (0);
    const auto rightGain = child.getGain() * unisonRightGain * unisonGain * child.getBalance (1);
    auto& slot = slots[(size_t) (unisonIndex % maxUnisonVoices)];

    for (int i = 0; i < slot.size();)
    {
        auto* childVoice = slot[i];

        // A slot holds the voices of several children, and perhaps the modulator's, so those that
        // do not belong to this pass are stepped over.
        if (childVoice->getOwnerSynth() != &child || childVoice == modulatorVoice || childVoice->isInactive())
        {
            ++i;
            continue;
        }

        renderChildVoice (child, *childVoice, startSample, numSamples, getGroupPitchFactor() * unisonPitchFactor);

        if (isCarrier)
            applyModulatorToCarrier (child, startSample, numSamples);

        finishChildVoice (*childVoice, startSample, numSamples);
        // Mixed before the check below, so that the last block of a voice that has just ended is
        // still heard.
        mixChildVoice (*childVoice, leftGain, rightGain, startSample, numSamples, first);

        if (childVoice->isInactive())
        {
            forgetChildVoice (*childVoice);
            // The index stays where it is, because another voice may have moved into the freed
            // place.
            slot.removeElement (i);
            continue;
        }

        ++i;
    }

    child.removePendingVoices();

    if (! isCarrier)
        child.setOutputLevels (child.getGain(), child.getGain());
}

void ModulatorSynthGroup::GroupVoice::applyModulatorToCarrier (ModulatorSynth& carrier, int startSample, int numSamples)
{
    const auto* groupPitch = group.getPitchValues();
    auto* pitch = carrier.getPitchValues();
    auto* values = pitch != nullptr ? pitch : carrierPitch.data();

    if (groupPitch != nullptr)
        std::copy_n (groupPitch + startSample, numSamples, values + startSample);
    else if (pitch == nullptr)
        std::fill_n (values + startSample, numSamples, 1.0f);

    juce::FloatVectorOperations::multiply (values + startSample, fmModulation.data() + startSample, numSamples);
    // The modulator can push the factor below zero: an output of -1.0 at a gain of 2.0 gives 1 - 2
    // = -1. The limits keep the pitch positive and bounded.
    juce::FloatVectorOperations::clip (values + startSample, values + startSample, 1.0e-8f, 1000.0f, numSamples);
    carrier.overwritePitchValues (values, startSample, numSamples);
}

void ModulatorSynthGroup::GroupVoice::renderChildren (int startSample, int numSamples)
{
    auto first = true;

    for (int i = 0; i < unisonVoiceAmount; ++i)
        for (int c = 0; c < group.children.size(); ++c)
            if (plays[(size_t) c])
                renderCopy (*group.children[c], i + unisonVoiceAmount * getVoiceIndex(), startSample, numSamples, first, false);
}

void ModulatorSynthGroup::GroupVoice::renderFrequencyModulation (int startSample, int numSamples)
{
    auto* modulator = group.getFmModulator();
    auto* carrier = group.getFmCarrier();

    // Dropping the ended modulator voice also sets modulatorVoice to null, which the next check
    // relies on.
    if (modulatorVoice != nullptr && modulatorVoice->isInactive())
        dropEndedChildVoices();

    // Without its modulator the voice is silent for the block, and plays on when the modulator is back. Once released it
    // ends, since its carrier voices, which are not rendered meanwhile, could never finish their release.
    if (modulator == nullptr || carrier == nullptr || modulatorVoice == nullptr || modulator->isBypassed())
    {
        // With no bits left, calculateBlock resets the group voice, and that resets the waiting
        // carrier voices too.
        if (hasReceivedNoteOff() || isBeingKilled())
            activeChildVoices.reset();

        return;
    }

    // The modulator goes first, because the carrier's pitch needs its finished samples for this
    // same block.
    renderChildVoice (*modulator, *modulatorVoice, startSample, numSamples, getGroupPitchFactor());
    finishChildVoice (*modulatorVoice, startSample, numSamples);

    const auto* output = modulatorVoice->getVoiceValues (0, startSample);
    auto* multiplier = fmModulation.data() + startSample;
    float peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // The multiplier swings around 1.0, so a silent modulator leaves the carrier's pitch as it
        // is, while an output of 0.5 at a gain of 1.0 gives 1.5.
        multiplier[i] = output[i] * modulator->getGain();
        peak = std::max (peak, multiplier[i]);
        multiplier[i] += 1.0f;
    }

    modulator->setOutputLevels (peak, peak);
    modulator->removePendingVoices();

    auto first = true;

    for (int i = 0; i < unisonVoiceAmount; ++i)
        renderCopy (*carrier, i + unisonVoiceAmount * getVoiceIndex(), startSample, numSamples, first, true);
}
} // namespace vexa
