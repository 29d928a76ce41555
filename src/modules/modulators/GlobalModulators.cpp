/*
 * Lets modulators take their values from a source that a container renders, in place of
 * calculating their own. The connection is looked up anew at each calculation, since either end
 * may have been deleted, and without it a neutral value is put out. The block-based types copy the
 * source's stored samples from the same position in the block; the voice-start types fetch one
 * value and pass it through shapeValue. The envelope type also maps its voices to those of the
 * source and takes their playing state from there.
 */
#include "modules/modulators/GlobalModulators.h"

#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "modules/modulators/GlobalModulatorContainer.h"

namespace vexa
{
namespace
{
/** The attribute of a synthesiser group that holds its number of unison copies. */
constexpr int unisonoVoiceAmount = 7;

/** Writes the table's value for each input, and shows the first input on the table. */
void lookUp (SampleLookupTable* table, const float* input, float* output, int numSamples)
{
    if (table == nullptr)
        return (void) std::copy_n (input, numSamples, output);

    for (int i = 0; i < numSamples; ++i)
        output[i] = table->getInterpolatedValue (input[i]);

    // The first input is looked up once more just to notify, so the display follows one value per
    // call instead of one per sample.
    if (numSamples > 0)
        table->getInterpolatedValue (input[0], juce::sendNotificationAsync);
}
} // namespace

//==============================================================================
GlobalEnvelopeModulator::GlobalEnvelopeModulator (MainController* controller, const juce::String& initialId, int numVoices, Mode initialMode)
    : GlobalModulatorModule (false, controller, initialId, numVoices, initialMode)
{
    createStates();
}

EnvelopeModulator* GlobalEnvelopeModulator::getSourceEnvelope() const
{
    auto* container = getConnectedContainer();
    auto* source = getOriginalModulator();

    // A source of another kind is treated as none, so that the voices get the neutral value rather than a stale block.
    return container != nullptr && container->holdsEnvelope (source) ? dynamic_cast<EnvelopeModulator*> (source) : nullptr;
}

// Unison copies in a group share one voice of the source. With 4 copies, voices 8 to 11 all read
// voice 2. The lower limit of 1 avoids a division by zero; outside a group the index is used as it
// is.
int GlobalEnvelopeModulator::getSourceVoice (int voiceIndex) const
{
    auto* owner = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessor (this, true));

    if (owner != nullptr && owner->isInGroup())
        return voiceIndex / std::max (1, (int) owner->getGroup()->getAttribute (unisonoVoiceAmount));

    return voiceIndex;
}

void GlobalEnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A connection that was restored before its targets existed may still be waiting.
    retryPendingConnection();
    GlobalModulatorModule::prepareToPlay (sampleRate, samplesPerBlock);
}

void GlobalEnvelopeModulator::calculateBlock (int startSample, int numSamples)
{
    auto* output = getCalculatedValues() + startSample;
    const float* values = nullptr;

    if (getSourceEnvelope() != nullptr)
        values = getConnectedContainer()->getEnvelopeValuesForModulator (getOriginalModulator(), startSample,
                                                                         getSourceVoice (getCurrentVoice()));

    // Null covers a missing connection, a source of another kind, and a voice or start sample for
    // which the container has no values.
    if (values == nullptr)
    {
        std::fill_n (output, numSamples, getInitialValue());
        setOutputValue (getInitialValue());
        pushPlotterValues (getCalculatedValues(), startSample, numSamples);
        return;
    }

    if (usesTable())
        lookUp (getShapeTable(), values, output, numSamples);
    else
        std::copy_n (values, numSamples, output);

    setOutputValue (output[0]);
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

// With a source, the first value comes from calculateBlock, and the source's voice tells how long
// the note lasts. Without one, the flag set here makes isPlaying true until stopVoice clears it,
// while the voice puts out the initial value.
float GlobalEnvelopeModulator::startVoice (int voiceIndex)
{
    if (getSourceEnvelope() != nullptr)
        return 0.0f;

    playingVoices[(size_t) voiceIndex] = true;
    return getInitialValue();
}

void GlobalEnvelopeModulator::stopVoice (int voiceIndex) { playingVoices[(size_t) voiceIndex] = false; }

bool GlobalEnvelopeModulator::isPlaying (int voiceIndex) const
{
    // The voice that it reads, so that a unison copy doesn't end with another voice of the source.
    if (auto* source = getSourceEnvelope())
        return source->isPlaying (getSourceVoice (voiceIndex));

    return playingVoices[(size_t) voiceIndex];
}

// Starts from Processor's version and not from the direct base's, so the modulator's keys are
// written here one by one, with Monophonic and Retrigger as constants. The global state comes
// last, as its keys follow those of the modulator base.
juce::ValueTree GlobalEnvelopeModulator::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    tree.setProperty ("Monophonic", false, nullptr);
    tree.setProperty ("Retrigger", true, nullptr);
    saveBipolar (tree);
    saveIntensity (tree);
    saveGlobalState (tree);
    return tree;
}

void GlobalEnvelopeModulator::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);
    loadBipolar (tree);
    loadIntensity (tree);
    restoreGlobalState (tree);
}

//==============================================================================
GlobalTimeVariantModulator::GlobalTimeVariantModulator (MainController* controller, const juce::String& initialId, Mode initialMode)
    : GlobalModulatorModule (true, controller, initialId, initialMode)
{
}

void GlobalTimeVariantModulator::calculateBlock (int startSample, int numSamples)
{
    auto* output = getCalculatedValues() + startSample;
    auto* container = getConnectedContainer();
    const auto* values = container != nullptr ? container->getModulationValuesForModulator (getOriginalModulator(), startSample) : nullptr;

    // The neutral 1 goes out as it is, without table or inversion, so an inverted modulator with
    // no source doesn't fall to 0.
    if (values == nullptr)
    {
        std::fill_n (output, numSamples, 1.0f);
        setOutputValue (1.0f);
        pushPlotterValues (getCalculatedValues(), startSample, numSamples);
        return;
    }

    if (usesTable())
    {
        lookUp (getShapeTable(), values, output, numSamples);
    }
    else
    {
        std::copy_n (values, numSamples, output);

        if (isInverted())
            for (int i = 0; i < numSamples; ++i)
                output[i] = 1.0f - output[i];
    }

    setOutputValue (output[0]);
    pushPlotterValues (getCalculatedValues(), startSample, numSamples);
}

//==============================================================================
GlobalStaticTimeVariantModulator::GlobalStaticTimeVariantModulator (MainController* controller, const juce::String& initialId,
                                                                    int numVoices, Mode initialMode)
    : GlobalModulatorModule (false, controller, initialId, numVoices, initialMode)
{
}

// Reads the source directly and not the container's store. The container sets the last value from
// the first sample of a block, so a note that begins later in the block still gets that sample's
// value.
float GlobalStaticTimeVariantModulator::calculateVoiceStartValue (const VexaEvent&)
{
    // Only a time-variant source has a last value to read.
    auto* source = dynamic_cast<TimeVariantModulator*> (getOriginalModulator());
    return source != nullptr ? shapeValue (source->getLastValue()) : 1.0f;
}

//==============================================================================
GlobalVoiceStartModulator::GlobalVoiceStartModulator (MainController* controller, const juce::String& initialId, int numVoices,
                                                      Mode initialMode)
    : GlobalModulatorModule (true, controller, initialId, numVoices, initialMode)
{
}

// The container must have handled the same note-on before this call; otherwise the value is that
// of an earlier note of the same number, or 1 if there was none.
float GlobalVoiceStartModulator::calculateVoiceStartValue (const VexaEvent& event)
{
    auto* container = getConnectedContainer();

    if (container == nullptr)
        return 1.0f;

    return shapeValue (container->getConstantVoiceValue (getOriginalModulator(), event.getNoteNumber()));
}
} // namespace vexa
