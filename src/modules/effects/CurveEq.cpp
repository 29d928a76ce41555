/*
 * Filters the buffer in place through a chain of bands and passes the result to a ring buffer for
 * the spectrum. A flat attribute index is divided into band and parameter, so the number of
 * attributes follows the number of bands. Changes to the list take the audio lock first and then
 * bandLock for writing, while a band's values need only the read lock, as the list stays put.
 * Messages go out once bandLock is free.
 */
#include "modules/effects/CurveEq.h"

#include "core/controller/MainController.h"
#include "data/ring/SimpleRingBuffer.h"
#include "dsp/Signal.h"

namespace vexa
{
namespace
{
// The stride of the flat index: 7 is Q of the second band, as 7 / 5 = 1 and 7 % 5 = 2. The saved
// "Band" keys carry the same numbers, so another stride would put saved values on the wrong
// parameters.
constexpr int numBandParameters = 5;
} // namespace

CurveEq::Band::Band (double sampleRate, double frequency, double gain)
{
    filter.setSmoothing (0.28);
    filter.setSampleRate (sampleRate);
    filter.setType ((int) FilterType::Peak);
    filter.setFrequency (frequency);
    filter.setGain (gain);
    filter.setQ (1.0);
}

CurveEq::CurveEq (MainController* controller, const juce::String& initialId)
    : MasterEffectProcessor (controller, initialId), ProcessorWithSingleStaticExternalData (controller, DataType::DisplayBuffer, 1)
{
    finaliseModChains();
    // Five of these names are values of a band. BandOffset is the stride itself: index 5 is
    // already the gain of the second band.
    addParameterIds ({ { "Gain", "The gain in decibels if supported from the filter type." },
                       { "Freq", "The frequency in Hz." },
                       { "Q", "The bandwidth of the filter if supported." },
                       { "Enabled", "the state of the filter band." },
                       { "Type", "the filter type of the filter band." },
                       { "BandOffset", "the offset that can be used to get the desired formula." } });

    if (auto* display = getDisplayBuffer (0))
    {
        display->setPropertyObject (SimpleRingBuffer::makePropertyObjectForType (SimpleRingBuffer::DisplayType::Spectrum, nullptr));
        display->setActive (false);
    }
}

CurveEq::~CurveEq() = default;

int CurveEq::getNumParameters() const { return getNumFilterBands() * numBandParameters; }

int CurveEq::getNumFilterBands() const
{
    const SpinReadWriteLock::ScopedReadLock guard (bandLock);
    return (int) bands.size();
}

float CurveEq::getAttribute (int index) const
{
    const SpinReadWriteLock::ScopedReadLock guard (bandLock);

    // A negative index needs its own test: integer division rounds towards zero, so -3 / 5 is 0
    // and would pass for the first band.
    if (index < 0 || index / numBandParameters >= (int) bands.size())
        return 0.0f;

    const auto& band = *bands[(size_t) (index / numBandParameters)];

    switch (index % numBandParameters)
    {
        // A linear gain of 0 has no finite decibel value and reads as -100; setInternalAttribute()
        // turns -100 and less back into 0.
        case Gain: return juce::Decibels::gainToDecibels ((float) band.filter.getGain(), -100.0f);
        case Freq: return (float) band.filter.getFrequency();
        case Q: return (float) band.filter.getQ();
        case Enabled: return band.enabled ? 1.0f : 0.0f;
        case Type: return (float) band.filter.getType();
        default: return 0.0f;
    }
}

float CurveEq::getDefaultValue (int index) const
{
    switch (index % numBandParameters)
    {
        case Gain: return 0.0f;
        case Freq: return 1000.0f;
        case Type: return (float) FilterType::Peak;
        default: return 1.0f;
    }
}

void CurveEq::setInternalAttribute (int index, float value)
{
    if (index == -1)
        return;

    {
        // Reading is enough here, since the lock guards the list and not the values in a band. A
        // write lock would make the try-lock in applyEffect() fail, and a block would pass
        // unfiltered for each change of a value.
        const SpinReadWriteLock::ScopedReadLock guard (bandLock);

        if (index >= 0 && index / numBandParameters < (int) bands.size())
        {
            auto& band = *bands[(size_t) (index / numBandParameters)];

            switch (index % numBandParameters)
            {
                case Gain: band.filter.setGain (juce::Decibels::decibelsToGain ((double) value, -100.0)); break;
                case Freq: band.filter.setFrequency (value); break;
                case Q: band.filter.setQ (value); break;
                case Enabled: band.enabled = value >= 0.5f; break;
                case Type:
                    // The filter forgets its state when the type changes.
                    band.filter.setType (std::clamp (attributeToInt (value), 0, (int) FilterType::Peak));
                    break;
                default: break;
            }
        }
    }

    sendOtherChangeMessage (childrenChangedSlot);
}

void CurveEq::replaceBands (BandList replacement)
{
    {
        // Just the swap happens under the locks. The old bands end up in the parameter, which
        // outlives this inner block.
        const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
        const SpinReadWriteLock::ScopedWriteLock guard (bandLock);
        std::swap (bands, replacement);
    }
}

void CurveEq::bandsChanged()
{
    sendOtherChangeMessage (childrenChangedSlot);
    updateParameterSlots();
}

void CurveEq::addFilterBand (double frequency, double gainDecibels, int index)
{
    // Built before the locks are taken, so that the audio thread does not wait for the allocation
    // and the filter's set-up.
    auto band = std::make_unique<Band> (lastSampleRate, frequency, juce::Decibels::decibelsToGain (gainDecibels, -100.0));
    {
        const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
        const SpinReadWriteLock::ScopedWriteLock guard (bandLock);

        // With three bands, -1, 3 and 7 all become 3, the end of the list. The corrected index is
        // also what the listeners get.
        if (! juce::isPositiveAndBelow (index, (int) bands.size()))
            index = (int) bands.size();

        bands.insert (bands.begin() + index, std::move (band));
    }

    eventBroadcaster.sendMessage (juce::sendNotificationSync, "BandAdded", index);
    bandsChanged();
}

FilterDisplayCoefficients CurveEq::getBandCoefficients (int index) const
{
    const SpinReadWriteLock::ScopedReadLock guard (bandLock);
    return juce::isPositiveAndBelow (index, (int) bands.size()) ? bands[(size_t) index]->filter.getApproximateCoefficients()
                                                                 : FilterDisplayCoefficients();
}

void CurveEq::removeFilterBand (int index)
{
    // Declared outside the locked block, so that the band is deleted when the method returns, with
    // both locks released.
    std::unique_ptr<Band> removed;
    {
        const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
        const SpinReadWriteLock::ScopedWriteLock guard (bandLock);

        if (index == -1)
            index = (int) bands.size() - 1;

        // On an empty list, -1 has become 0 - 1 = -1 again and ends here, before a message is
        // sent.
        if (! juce::isPositiveAndBelow (index, (int) bands.size()))
            return;

        removed = std::move (bands[(size_t) index]);
        bands.erase (bands.begin() + index);
    }

    eventBroadcaster.sendMessage (juce::sendNotificationSync, "BandRemoved", index);
    bandsChanged();
}

void CurveEq::enableSpectrumAnalyser (bool shouldBeEnabled)
{
    if (auto* display = getDisplayBuffer (0))
        display->setActive (shouldBeEnabled);

    eventBroadcaster.sendMessage (juce::sendNotificationSync, "FFTEnabled", shouldBeEnabled);
}

void CurveEq::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const LockHelpers::ScopedTypeLock audioLock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // Bands are made with lastSampleRate, so at an unchanged rate they have it already. A rate of
    // zero or less is ignored and the last usable one stays.
    if (sampleRate <= 0.0 || sampleRate == lastSampleRate)
        return;

    lastSampleRate = sampleRate;
    const SpinReadWriteLock::ScopedReadLock guard (bandLock);

    for (auto& band : bands)
        band->filter.setSampleRate (sampleRate);
}

void CurveEq::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    {
        const SpinReadWriteLock::ScopedTryReadLock guard (&bandLock);

        if (! guard)
            return;

        // In slices of 64, so that the bands' smoothing steps at the same rate whatever the block.
        for (int offset = 0; offset < numSamples; offset += 64)
        {
            // Each slice points into the buffer itself, so a band works on the output of the one
            // before it. A block of 150 samples gives slices of 64, 64 and 22.
            const FilterRenderData slice { .channels = { buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels() },
                                           .startSample = startSample + offset,
                                           .numSamples = std::min (64, numSamples - offset) };

            for (auto& band : bands)
                if (band->enabled)
                    band->filter.render (slice);
        }
    }

    if (auto* display = getDisplayBuffer (0); display != nullptr && display->isActive())
        display->write (buffer, startSample, numSamples);
}

juce::ValueTree CurveEq::exportAsValueTree() const
{
    auto tree = MasterEffectProcessor::exportAsValueTree();
    const auto numBands = getNumFilterBands();
    tree.setProperty ("NumFilters", numBands, nullptr);

    for (int i = 0; i < numBands * numBandParameters; ++i)
        tree.setProperty ("Band" + juce::String (i), getAttribute (i), nullptr);

    auto* display = const_cast<CurveEq*> (this)->getDisplayBuffer (0);
    tree.setProperty ("FFTEnabled", display != nullptr && display->isActive(), nullptr);
    return tree;
}

void CurveEq::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    BandList fresh;
    // A missing count reads as 0 and leaves no bands; the upper bound keeps a wild number from
    // allocating a huge list.
    const auto numBands = std::clamp ((int) tree["NumFilters"], 0, 512);

    for (int i = 0; i < numBands; ++i)
        fresh.push_back (std::make_unique<Band> (lastSampleRate, 1000.0, 1.0));

    // The bands must be in place before their values are set, since setInternalAttribute() ignores
    // an index beyond the list. A missing key counts as 0 below, which for Enabled means off.
    replaceBands (std::move (fresh));

    for (int i = 0; i < numBands * numBandParameters; ++i)
        setInternalAttribute (i, tree.getProperty ("Band" + juce::String (i), 0.0f));

    enableSpectrumAnalyser (tree["FFTEnabled"]);
    bandsChanged();
}
} // namespace vexa
