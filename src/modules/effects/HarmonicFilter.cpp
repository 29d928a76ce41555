/*
 * Filters each note through a bank of bands tuned to its fundamental, with band gains blended from
 * two slider packs. The template holds what the polyphonic and the monophonic effect share:
 * attributes, packs, note tuning and rendering; the classes at the end choose the bank and pass on
 * the calls of their base. Starting a note clears and tunes a bank, and each rendered slice then
 * sets its gains and filters the audio. A third pack receives the blend for display and is not
 * read for rendering.
 */
#include "modules/effects/HarmonicFilter.h"

#include "data/SliderPackData.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
// Indexes of the slider packs. The mix pack is derived from the other two, so it isn't saved.
enum Packs
{
    packA = 0,
    packB,
    mixPack
};

/** Settings 1 to 5 give 1, 2, 4, 8 or 16 bands; any other none. */
int getBandCount (int setting) noexcept { return setting >= 1 && setting <= 5 ? 1 << (setting - 1) : 0; }
} // namespace

// The number of banks is fixed here: the derived class passes one, or one for each voice and a
// spare. Further arguments go on to the effect base, such as the number of voices.
template <typename EffectBase>
template <typename... Arguments>
HarmonicFilterModule<EffectBase>::HarmonicFilterModule (int numBanks, MainController* controller, const juce::String& id,
                                                        Arguments... arguments)
    : EffectBase (controller, id, arguments...), SliderPackProcessor (controller, 3), banks ((size_t) numBanks)
{
    for (int i = 0; i < 3; ++i)
        if (auto* pack = getSliderPack (i))
        {
            pack->setRange (-24.0, 24.0, 0.1);
            pack->setNumSliders (1);
        }

    // Members of EffectBase need this-> because the base depends on the template parameter;
    // getSliderPack comes from an ordinary base and doesn't.
    this->modChains.add ({ this, "X-Fade Modulation" });
    this->finaliseModChains();
    this->addParameterIds ({ "NumFilterBands", "QFactor", "Crossfade", "SemiToneTranspose" });
    this->addEditorStates ({ "XFadeChainShown" });

    for (auto& bank : banks)
        bank.setQ (q);
}

template <typename EffectBase>
float HarmonicFilterModule<EffectBase>::getAttribute (int index) const
{
    switch (index)
    {
        // Stored as one less than the attribute: 4 is kept as 3 and read back as 4.
        case NumFilterBands: return (float) bandSetting + 1.0f;
        case QFactor: return (float) q;
        case Crossfade: return crossfade;
        case SemiToneTranspose: return (float) semitones;
        default: return 1.0f;
    }
}

template <typename EffectBase>
void HarmonicFilterModule<EffectBase>::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case NumFilterBands:
        {
            // A deferred change leaves the setting, packs and banks as they are for now.
            if (deferred.defer (index, value))
                return;

            bandSetting = attributeToInt (value) - 1;

            // Setting 4 gives each pack 8 sliders and each bank 8 bands. A setting without bands,
            // such as 0 or 6, leaves the sliders as they are, so their values survive, while the
            // banks get 0 bands.
            if (const auto count = getBandCount (attributeToInt (value)); count > 0)
                for (int i = 0; i < 3; ++i)
                    if (auto* pack = getSliderPack (i))
                        pack->setNumSliders (count);

            for (auto& bank : banks)
                bank.setNumBands (getBandCount (attributeToInt (value)));

            break;
        }
        case QFactor:
            q = value;

            for (auto& bank : banks)
                bank.setQ (value);

            break;
        case Crossfade:
            // Beyond 0 to 1 the bands go on past the pack at that end; infinite, their gains would be no number.
            if (std::isfinite (value))
                setCrossfade (value, juce::sendNotificationAsync);

            break;
        // Read when a note starts, so notes already sounding keep their tuning.
        case SemiToneTranspose: semitones = attributeToInt (value); break;
        default: break;
    }
}

// Stores the position and writes the blend to the mix pack. At 0.25, with -8 in pack A and 4 in
// pack B, a slider gets 4 * 0.25 - 8 * 0.75 = -5.
template <typename EffectBase>
void HarmonicFilterModule<EffectBase>::setCrossfade (float value, juce::NotificationType notification)
{
    crossfade = value;
    auto *a = getSliderPack (packA), *b = getSliderPack (packB), *mix = getSliderPack (mixPack);

    if (a == nullptr || b == nullptr || mix == nullptr)
        return;

    // The packs may differ in length, so only the sliders that all three have are blended.
    for (int i = 0; i < std::min ({ a->getNumSliders(), b->getNumSliders(), mix->getNumSliders() }); ++i)
        mix->setValue (i, b->getValue (i) * value + a->getValue (i) * (1.0f - value), notification);
}

// Tunes a bank to the note, counting from 440 Hz at note 69: the same note with 12 semitones of
// transposition gives 880 Hz.
template <typename EffectBase>
void HarmonicFilterModule<EffectBase>::startNote (HarmonicFilterBank& bank, const VexaEvent& event) noexcept
{
    const auto transpose = (std::int8_t) (event.getTransposeAmount() + semitones);
    auto fundamental = 440.0 * std::pow (2.0, (event.getNoteNumber() + transpose - 69) / 12.0);

    // Fine detune is in hundredths of a semitone: a coarse value of 1 and a fine value of 50 raise
    // the pitch by 1.5 semitones. Without detune the second power is saved.
    if (event.getCoarseDetune() != 0 || event.getFineDetune() != 0)
        fundamental *= std::pow (2.0, (event.getFineDetune() / 100.0 + event.getCoarseDetune()) / 12.0);

    // Clears what the previous note left in the bank before the new tuning applies.
    bank.clearState();
    bank.tune (fundamental);
}

// Renders one slice through one bank. Only a caller whose bank should be on show passes
// updateMixPack.
template <typename EffectBase>
void HarmonicFilterModule<EffectBase>::filterSlice (HarmonicFilterBank& bank, juce::AudioSampleBuffer& buffer, int startSample,
                                                    int numSamples, bool updateMixPack) noexcept
{
    const auto& entry = this->modChains[0];
    // With active modulators the chain value replaces the crossfade attribute and doesn't scale
    // it.
    const auto x = entry.getChain()->hasActiveModulators() ? entry.getValueAt (startSample) : crossfade.load();

    // The audio thread keeps the values in use on show; its asynchronous event neither locks nor allocates.
    if (updateMixPack)
        setCrossfade (x, juce::sendNotificationAsync);

    auto *a = getSliderPack (packA), *b = getSliderPack (packB);

    if (a == nullptr || b == nullptr)
        return;

    // The setting, the bank and the packs can disagree on the count, so the smallest one bounds
    // the loop: 8 bands with only 4 sliders in pack A set 4 gains.
    const auto count = std::min ({ getBandCount (bandSetting + 1), bank.getNumActiveBands(), a->getNumSliders(), b->getNumSliders() });

    // A crossfade far beyond its ends would give a band no gain at all, or an infinite one, which its filter can't take.
    for (int i = 0; i < count; ++i)
        bank.setBandGain (i, std::clamp ((1.0 - x) * a->getValue (i) + x * b->getValue (i), -100.0, 100.0));

    // The bank works on a pair of channels; a buffer with fewer passes unchanged.
    if (buffer.getNumChannels() >= 2)
        bank.process ({ buffer.getWritePointer (0, startSample), (size_t) numSamples },
                      { buffer.getWritePointer (1, startSample), (size_t) numSamples });
}

template <typename EffectBase>
juce::ValueTree HarmonicFilterModule<EffectBase>::exportAsValueTree() const
{
    auto tree = Processor::exportAsValueTree();
    // getSliderPack isn't const, but the packs are only read here.
    auto& self = const_cast<HarmonicFilterModule&> (*this);

    tree.setProperty ("NumFilterBands", getAttribute (NumFilterBands), nullptr);
    tree.setProperty ("QFactor", getAttribute (QFactor), nullptr);
    // This property is spelt differently from the parameter id, "SemiToneTranspose"; restoring
    // reads the spelling used here.
    tree.setProperty ("SemitoneTranspose", getAttribute (SemiToneTranspose), nullptr);
    tree.setProperty ("LeftSliderPackData", self.getSliderPack (packA)->toBase64(), nullptr);
    tree.setProperty ("RightSliderPackData", self.getSliderPack (packB)->toBase64(), nullptr);
    tree.setProperty ("CrossfadeValue", getAttribute (Crossfade), nullptr);
    return tree;
}

template <typename EffectBase>
void HarmonicFilterModule<EffectBase>::restoreFromValueTree (const juce::ValueTree& tree)
{
    Processor::restoreFromValueTree (tree);

    // The order matters: the band setting sizes the packs, the packs are then filled, and the
    // crossfade comes last because it computes the mix pack from their contents. A tree without
    // the band property gives 0, hence no bands.
    setInternalAttribute (NumFilterBands, tree.getProperty ("NumFilterBands", 0.0f));
    setInternalAttribute (QFactor, tree.getProperty ("QFactor", 0.0f));
    setInternalAttribute (SemiToneTranspose, tree.getProperty ("SemitoneTranspose", 0.0f));
    getSliderPack (packA)->fromBase64 (tree["LeftSliderPackData"].toString());
    getSliderPack (packB)->fromBase64 (tree["RightSliderPackData"].toString());
    setInternalAttribute (Crossfade, tree.getProperty ("CrossfadeValue", 0.0f));
}

// The member definitions are in this file, so each effect base in use needs its instantiation
// here. The constructor is a template of its own and is instantiated by the derived constructors
// below.
template class HarmonicFilterModule<VoiceEffectProcessor>;
template class HarmonicFilterModule<MonophonicEffectProcessor>;

//==============================================================================
HarmonicFilter::HarmonicFilter (MainController* controller, const juce::String& id, int numVoices)
    : HarmonicFilterModule (std::clamp (numVoices, 0, maxNumVoices) + 1, controller, id, numVoices)
{
}

// With 8 voices there are 9 banks: voices 0 to 7 have their own, and any other index, such as -1
// or 8, shares banks[8].
HarmonicFilterBank& HarmonicFilter::getBank (int voiceIndex) noexcept
{
    return banks[juce::isPositiveAndBelow (voiceIndex, (int) banks.size() - 1) ? (size_t) voiceIndex : banks.size() - 1];
}

void HarmonicFilter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HarmonicFilterModule::prepareToPlay (sampleRate, samplesPerBlock);

    // Includes the spare bank, which can be asked to render as well.
    for (auto& bank : banks)
        bank.setSampleRate (sampleRate);
}

void HarmonicFilter::startVoice (int voiceIndex, const VexaEvent& event)
{
    HarmonicFilterModule::startVoice (voiceIndex, event);
    // Noted so that applyEffect lets just this voice write the mix pack; otherwise voices with
    // different modulation would overwrite each other's display.
    lastStartedVoice = voiceIndex;
    startNote (getBank (voiceIndex), event);
}

void HarmonicFilter::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    filterSlice (getBank (voiceIndex), buffer, startSample, numSamples, voiceIndex == lastStartedVoice);
}

//==============================================================================
HarmonicMonophonicFilter::HarmonicMonophonicFilter (MainController* controller, const juce::String& id)
    : HarmonicFilterModule (1, controller, id)
{
}

void HarmonicMonophonicFilter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    HarmonicFilterModule::prepareToPlay (sampleRate, samplesPerBlock);
    // The constructor asks for exactly one bank, so index 0 exists.
    banks[0].setSampleRate (sampleRate);
}

// All notes share the one bank, so each start clears it and tunes it to the newest note.
void HarmonicMonophonicFilter::startMonophonicVoice (const VexaEvent& event)
{
    HarmonicFilterModule::startMonophonicVoice (event);
    startNote (banks[0], event);
}

void HarmonicMonophonicFilter::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // With a single bank there is no choice of voice, so every slice updates the mix pack.
    filterSlice (banks[0], buffer, startSample, numSamples, true);
}
} // namespace vexa
