/*
 * Keeps the output of a chain's modulators, with one store for each kind, so that other modules
 * can read the values without running the modulators again. A change in the chain or a new block
 * size rebuilds the stores under the tree lock. Rendering fills the time-variant and monophonic
 * envelope stores, while callbacks from the chain fill the per-voice envelope values and the
 * per-note ones. The cable lists have a lock of their own, which the rendering side merely tries,
 * so a busy lock costs the cables a value but doesn't hold up the audio.
 */
#include "modules/modulators/GlobalModulatorContainer.h"

#include "core/processors/ProcessorIterator.h"
#include "core/processors/ScopedTreeLock.h"

namespace vexa
{
/** Makes no sound; its rendering is that of its modulation values, which the container keeps. */
class GlobalModulatorContainer::Voice final : public ModulatorSynthVoice
{
public:
    using ModulatorSynthVoice::ModulatorSynthVoice;

    void calculateBlock (int startSample, int numSamples) override
    {
        voiceBuffer.clear (startSample, numSamples);
    }
};

GlobalModulatorContainer::GlobalModulatorContainer (MainController* controller, const juce::String& initialId, int numVoices)
    : ModulatorSynth (controller, initialId, numVoices)
{
    auto& chain = getModulatorChain();
    chain.setId ("Global Modulators");
    // Three hooks keep the stores current: the listener reports changes of the chain, the event
    // callback passes on the modulators' note events, and the envelope callback below passes on
    // the rendered envelope voices. Both lambdas capture this, so they must not be called once
    // this object is gone.
    chain.getHandler()->addPostEventListener (this);
    chain.eventCallback = [this] (Modulator* modulator, const VexaEvent& event) { storeVoiceStartValue (modulator, event); };

    modChains[gainEntry].envelopeCallback = [this] (int voice, EnvelopeModulator* envelope, const float* values, int start, int num)
    { storeEnvelopeValues (voice, envelope, values, start, num); };

    for (int i = 0; i < numVoices; ++i)
        addVoice (new Voice (this));

    addSound (new ModulatorSynthSound());
    finaliseModChains();
}

GlobalModulatorContainer::~GlobalModulatorContainer() { getModulatorChain().getHandler()->removePostEventListener (this); }

GlobalModulatorContainer* findGlobalModulatorContainer (const Processor* root)
{
    return ProcessorIterator<GlobalModulatorContainer> (root).getNext();
}

//==============================================================================
void GlobalModulatorContainer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    if (samplesPerBlock > 0)
    {
        // Compared before the member is overwritten: the stores are rebuilt even at an unchanged
        // size, but the message goes out for a real change only, and after the lock is released.
        const auto changed = samplesPerBlock != blockSize;

        {
            const ScopedTreeLock lock (*this);
            blockSize = samplesPerBlock;
            rebuildData();
        }

        if (changed)
            sendHostBlockLengthChange (samplesPerBlock);
    }
}

bool GlobalModulatorContainer::hasHostModulationSource (int sourceIndex) const noexcept
{
    return juce::isPositiveAndBelow (sourceIndex, (int) sources.size()) && sources[(size_t) sourceIndex].modulator != nullptr;
}

double GlobalModulatorContainer::getHostModulationValue (int sourceIndex, int position, int noteNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (sourceIndex, (int) sources.size()))
        return 0.0;

    const auto* source = sources[(size_t) sourceIndex].modulator;

    if (dynamic_cast<const VoiceStartModulator*> (source) != nullptr)
        return getConstantVoiceValue (source, noteNumber);

    // A negative position reads the block's first sample; one past the block makes the getters
    // return null, which ends as 0. A polyphonic envelope is read from voice 0, since the caller
    // names no voice.
    const auto start = std::max (0, position);

    if (const auto* values = holdsEnvelope (source) ? getEnvelopeValuesForModulator (source, start, 0)
                                                    : getModulationValuesForModulator (source, start))
        return *values;

    return 0.0;
}

void GlobalModulatorContainer::processorChanged (EventType event, Processor*)
{
    // A change of state may come from the audio thread, and is seen at rendering.
    if (event == EventType::ProcessorStateChanged)
        return;

    // Told after the change is complete, so the chain's list is what is to be rendered. The readers move with their sources
    // under the same lock, so that none reads the module that took its source's place; one whose source went reads nothing.
    const ScopedTreeLock lock (*this);
    // The order matters: findNewPlaces compares the old list of sources with the chain, and
    // rebuildData replaces that list. The other way round, each source would be reported at the
    // place it already has, and the readers would not move.
    const auto newPlaces = findNewPlaces();
    rebuildData();
    sendHostSourcesMoved (newPlaces);
}

// Gives, for each old index, the index in the chain now, or -1 if that child was deleted or taken
// out. With the sources A, B, C and A removed, the result is -1, 0, 1, so a reader of index 2 goes
// on with C at index 1.
std::vector<int> GlobalModulatorContainer::findNewPlaces() const
{
    auto& chain = getModulatorChain();
    std::vector<int> places (sources.size(), -1);

    for (size_t i = 0; i < sources.size(); ++i)
        if (auto* source = sources[i].identity.get())
            for (int j = 0; j < chain.getNumChildProcessors(); ++j)
                if (chain.getChildProcessor (j) == source)
                {
                    places[i] = j;
                    break;
                }

    return places;
}

// Builds new stores from the chain and swaps them in at the end, so the old ones stay available
// while values are carried over. Callers hold the tree lock, as a reader could otherwise meet the
// vectors in the middle of a swap. Pointers that the getters gave out before this call must not be
// used after it.
void GlobalModulatorContainer::rebuildData()
{
    std::vector<TimeVariantData> timeVariant;
    std::vector<EnvelopeData> envelopes;
    std::vector<VoiceStartData> voiceStart;

    auto& chain = getModulatorChain();
    const auto numValues = (size_t) std::max (0, blockSize);

    for (int i = 0; i < chain.getNumChildProcessors(); ++i)
    {
        auto* modulator = dynamic_cast<Modulator*> (chain.getChildProcessor (i));

        if (modulator == nullptr)
            continue;

        // What was stored so far survives the rebuild.
        if (auto* envelope = dynamic_cast<EnvelopeModulator*> (modulator))
        {
            auto& entry = envelopes.emplace_back (EnvelopeData { modulator, envelope, {} });
            entry.values.assign (numValues * (size_t) getVoiceAmount(), 0.0f);

            // Carried over only if the size is the same, so that indexing by voice and block stays
            // within the vector. The swap avoids a copy.
            if (auto* old = findEntry (std::span (envelopeData), modulator); old != nullptr && old->values.size() == entry.values.size())
                entry.values.swap (old->values);
        }
        else if (auto* timeVariantModulator = dynamic_cast<TimeVariantModulator*> (modulator))
        {
            // Nothing is carried over for this kind: the entry starts out invalid, and readers get
            // null until the next rendering fills it.
            timeVariant.push_back ({ modulator, timeVariantModulator, std::vector<float> (numValues, 1.0f) });
        }
        else if (auto* voiceStartModulator = dynamic_cast<VoiceStartModulator*> (modulator))
        {
            auto& entry = voiceStart.emplace_back (VoiceStartData { modulator, voiceStartModulator, {} });
            entry.valuesByNote.fill (1.0f);

            if (auto* old = findEntry (std::span (voiceStartData), modulator))
                entry.valuesByNote = old->valuesByNote;
        }
    }

    // Unlike the stores above, this list also has an entry for a child that is no modulator, since
    // its indices must match the places in the chain.
    std::vector<Source> order;

    for (int i = 0; i < chain.getNumChildProcessors(); ++i)
    {
        auto* child = chain.getChildProcessor (i);
        order.push_back ({ child, dynamic_cast<const Modulator*> (child) });
    }

    scratch.assign (numValues, 0.0f);
    sources.swap (order);
    timeVariantData.swap (timeVariant);
    envelopeData.swap (envelopes);
    voiceStartData.swap (voiceStart);
}

//==============================================================================
void GlobalModulatorContainer::renderMonophonicChains (int startSample, int numSamples)
{
    // The chain's own rendering would combine the modulators, so each one is rendered on its own here.
    getEffectChain().preRenderCallback (startSample, numSamples);

    // A range beyond the prepared size would write past the end of the vectors, so nothing is
    // stored or sent for it.
    if (startSample + numSamples > blockSize)
        return;

    // A block may come in several pieces. The last value, the output value and the cables take the
    // first sample of the piece at 0, so they are set once per block.
    const auto isBlockStart = startSample == 0;

    for (auto& entry : timeVariantData)
    {
        if (entry.modulator->isBypassed())
        {
            // Makes getModulationValuesForModulator return null, so that readers fall back to
            // their neutral value instead of repeating the last block.
            entry.valid = false;
            continue;
        }

        auto* values = entry.values.data();
        std::fill_n (values + startSample, numSamples, 1.0f);
        entry.modulator->render (values, scratch.data(), startSample, numSamples);
        entry.valid = true;

        if (isBlockStart)
        {
            entry.modulator->setLastValue (values[0]);
            entry.modulator->setOutputValue (values[0]);
        }
    }

    for (auto& entry : envelopeData)
    {
        if (entry.envelope->isBypassed() || ! entry.envelope->isMonophonic())
            continue;

        auto* values = entry.values.data();
        std::fill_n (values + startSample, numSamples, 1.0f);
        // A monophonic envelope uses the first block of its store, where
        // getEnvelopeValuesForModulator looks for it whatever the voice. Voice 0 is current just
        // for the rendering, and -1 is set again after it.
        entry.envelope->setCurrentVoice (0);
        entry.envelope->render (values, scratch.data(), startSample, numSamples);
        entry.envelope->setCurrentVoice (-1);
    }

    // Tried and not awaited, as this runs on the audio thread: while another thread edits the
    // links, the cables miss this block's value, but the stores above are already filled.
    const SpinReadWriteLock::ScopedTryReadLock lock (&cableLock);

    if (! lock || ! isBlockStart)
        return;

    for (const auto& link : timeVariantCables)
    {
        auto* entry = findEntry (std::span (timeVariantData), link.modulator.get());
        // A bypassed or deleted modulator sends 1, so the receiver doesn't stay at the last value
        // it had.
        link.send (entry != nullptr && entry->valid ? entry->values[0] : 1.0);
    }
}

void GlobalModulatorContainer::storeEnvelopeValues (int voiceIndex, EnvelopeModulator* envelope, const float* values, int startSample,
                                                    int numSamples)
{
    auto* entry = findEntry (std::span (envelopeData), envelope);

    if (entry == nullptr || ! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()) || startSample + numSamples > blockSize)
        return;

    // Each voice has a stretch of one block size. With blocks of 512 samples, voice 2 begins at
    // 1024, and its sample 64 is element 1088. The incoming values are indexed from the start of
    // the block too, not from the start sample.
    auto* destination = entry->values.data() + (size_t) voiceIndex * (size_t) blockSize;

    for (int i = startSample; i < startSample + numSamples; ++i)
        destination[i] = envelope->toGainFactor (values[i]);

    const SpinReadWriteLock::ScopedTryReadLock lock (&cableLock);

    if (lock)
        for (const auto& link : envelopeCables)
            if (link.modulator.get() == envelope)
                link.send (destination[startSample]);
}

void GlobalModulatorContainer::storeVoiceStartValue (Modulator* modulator, const VexaEvent& event)
{
    if (! event.isNoteOn())
        return;

    auto* entry = findEntry (std::span (voiceStartData), modulator);

    if (entry == nullptr)
        return;

    const auto value = entry->modulator->toGainFactor (entry->modulator->getUnsavedValue());

    if (juce::isPositiveAndBelow (event.getNoteNumber(), 128))
        entry->valuesByNote[(size_t) event.getNoteNumber()] = value;

    // The writer may already hold the lock, if a script links a cable from within a note-on.
    const auto holdsWriteLock = cableLock.isWrittenByThisThread();
    // If this thread holds the write lock, no read lock is tried and the test below lets it
    // through. Any other thread that fails the try has stored the note's value already and merely
    // skips the cables.
    const SpinReadWriteLock::ScopedTryReadLock lock (holdsWriteLock ? nullptr : &cableLock);

    if (! lock && ! holdsWriteLock)
        return;

    for (const auto& link : voiceStartCables)
    {
        if (link.modulator.get() == modulator && link.cable.getObject() != nullptr)
        {
            link.send (value);
            break;
        }
    }
}

// Two links are equal if they have the same modulator and their receivers send to the same target,
// even when the cable objects differ. So a link can be removed with another object for the same
// target, and a second adding is noticed. Unless both hold receivers, the vars themselves are
// compared.
bool GlobalModulatorContainer::CableLink::operator== (const CableLink& other) const
{
    if (modulator != other.modulator)
        return false;

    const auto* receiver = dynamic_cast<const ValueReceiver*> (cable.getObject());
    const auto* otherReceiver = dynamic_cast<const ValueReceiver*> (other.cable.getObject());

    return receiver != nullptr && otherReceiver != nullptr ? receiver->hasSameTargetAs (*otherReceiver) : cable == other.cable;
}

bool GlobalModulatorContainer::CableLink::drives (const Processor* target, int attributeIndex) const
{
    const auto* receiver = dynamic_cast<const ValueReceiver*> (cable.getObject());
    return modulator != nullptr && receiver != nullptr && receiver->drivesAttribute (target, attributeIndex);
}

void GlobalModulatorContainer::CableLink::send (double value) const
{
    if (auto* receiver = dynamic_cast<ValueReceiver*> (cable.getObject()))
        receiver->broadcastValue (value);
}

//==============================================================================
float GlobalModulatorContainer::getConstantVoiceValue (const Modulator* source, int noteNumber) const
{
    // Each note's own value, rather than the last note-on's: several notes can start in one block.
    if (auto* entry = findEntry (std::span (voiceStartData), source))
        return juce::isPositiveAndBelow (noteNumber, 128) ? entry->valuesByNote[(size_t) noteNumber] : 1.0f;

    return 1.0f;
}

// The pointer is good from the start sample to the end of the block: with 512 samples and a start
// of 64, the caller may read 448. A start outside the block gives null.
const float* GlobalModulatorContainer::getEnvelopeValuesForModulator (const Modulator* source, int startSample, int voiceIndex) const
{
    auto* entry = findEntry (std::span (envelopeData), source);

    if (entry == nullptr || ! juce::isPositiveAndBelow (startSample, blockSize))
        return nullptr;

    if (entry->envelope->isMonophonic())
        return entry->values.data() + startSample;

    if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        return nullptr;

    return entry->values.data() + (size_t) voiceIndex * (size_t) blockSize + (size_t) startSample;
}

const float* GlobalModulatorContainer::getModulationValuesForModulator (const Modulator* source, int startSample) const
{
    auto* entry = findEntry (std::span (timeVariantData), source);
    return entry != nullptr && entry->valid && juce::isPositiveAndBelow (startSample, blockSize) ? entry->values.data() + startSample
                                                                                                 : nullptr;
}

bool GlobalModulatorContainer::holdsEnvelope (const Modulator* source) const { return findEntry (std::span (envelopeData), source) != nullptr; }

//==============================================================================
void GlobalModulatorContainer::setModulatorCallback (Modulator* modulator, juce::var cable, bool add)
{
    const CableLink link { modulator, std::move (cable) };
    const SpinReadWriteLock::ScopedWriteLock lock (cableLock);

    if (add)
    {
        auto& list = dynamic_cast<VoiceStartModulator*> (modulator) != nullptr ? voiceStartCables
                     : dynamic_cast<EnvelopeModulator*> (modulator) != nullptr ? envelopeCables
                                                                                : timeVariantCables;

        if (std::find (list.begin(), list.end(), link) == list.end())
            list.push_back (link);
    }
    else
    {
        // Goes through all three lists, so removal doesn't depend on the modulator's kind.
        for (auto* list : { &timeVariantCables, &voiceStartCables, &envelopeCables })
            std::erase (*list, link);
    }
}

Modulator* GlobalModulatorContainer::findSourceModulating (const Processor* target, int attributeIndex) const
{
    if (target == nullptr || attributeIndex < 0)
        return nullptr;

    // Waits for the lock, unlike the rendering side, since a failed try would look like no link at
    // all. If several links drive the attribute, voice-start ones come before time-variant ones,
    // and those before envelopes.
    const SpinReadWriteLock::ScopedReadLock lock (cableLock);

    for (const auto* list : { &voiceStartCables, &timeVariantCables, &envelopeCables })
        for (const auto& link : *list)
            if (link.drives (target, attributeIndex))
                return link.modulator.get();

    return nullptr;
}
} // namespace vexa
