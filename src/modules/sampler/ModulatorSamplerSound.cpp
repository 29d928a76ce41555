/*
 * Turns the properties of one sample's tree into the state that playback reads, and passes
 * streaming settings on to one streamed sample per mic position. setSampleProperty clamps a value
 * and writes it to the tree, while updateInternalData turns tree values into cached members,
 * envelope tables or sample settings. Changes that touch streaming are normally queued on the
 * loading thread behind a weak reference, but the constructor applies them directly. The rest
 * serves users of the finished sound: crossfade gains, file and purge state, previews, the table
 * of the highest group per note and velocity, and selection by file name.
 */
#include "modules/sampler/ModulatorSamplerSound.h"

#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "core/controller/KillStateHandler.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/SampleEnvelopeTable.h"
#include "modules/sampler/SampleMap.h"

#include <cmath>
#include <regex>

namespace vexa
{
namespace
{
// The largest int, used to cap 64-bit file lengths and as the upper limit of the index.
constexpr int maxInt = 2147483647;

// getSampleProperty clamps these to 0..127 when they are read, so an odd value in a loaded tree
// does no harm there.
bool isKeyOrVelocityProperty (const juce::Identifier& id)
{
    using namespace SampleIds;
    return id == Root || id == HiKey || id == LoKey || id == HiVel || id == LoVel || id == RRGroup || id == LowerVelocityXFade
           || id == UpperVelocityXFade;
}

bool isKnownProperty (const juce::Identifier& id)
{
    using namespace SampleIds;

    // This list has to match the properties that getPropertyLimits has a range for. One that is
    // missing here is stored without clamping, and one that is listed without a range is stored as
    // 0.
    for (const auto* known : { &Root, &HiKey, &LoKey, &LoVel, &HiVel, &RRGroup, &Volume, &Pan, &Normalized, &Pitch, &SampleStart, &SampleEnd,
                               &SampleStartMod, &LoopStart, &LoopEnd, &LoopXFade, &LoopEnabled, &LowerVelocityXFade, &UpperVelocityXFade,
                               &SampleState, &NumQuarters })
        if (id == *known)
            return true;

    return false;
}

// These hold text and must stay out of the integer conversions that the other properties go
// through.
bool isTableProperty (const juce::Identifier& id)
{
    return id == SampleIds::GainTable || id == SampleIds::PitchTable || id == SampleIds::LowPassTable;
}

// An empty set gives -1, here and in highestBit, and callers have to allow for that.
int lowestBit (const std::bitset<128>& set)
{
    for (int i = 0; i < 128; ++i)
        if (set[(size_t) i])
            return i;

    return -1;
}

int highestBit (const std::bitset<128>& set)
{
    for (int i = 128; --i >= 0;)
        if (set[(size_t) i])
            return i;

    return -1;
}

// Both ends are inclusive and are clamped first, so 200 to 200 gives just 127. A low end above the
// high end, such as 60 to 50, leaves the set empty.
void setRange (std::bitset<128>& set, int low, int high)
{
    set.reset();

    for (int i = std::clamp (low, 0, 127); i <= std::clamp (high, 0, 127); ++i)
        set.set ((size_t) i);
}

// Octaves are numbered so that note 60 is C3. Numbers outside 0..127 give an empty text.
juce::String getNoteName (int note) { return juce::isPositiveAndBelow (note, 128) ? juce::MidiMessage::getMidiNoteName (note, true, true, 3) : juce::String(); }
} // namespace

//==============================================================================
ModulatorSamplerSound::ModulatorSamplerSound (SampleMap& owner, const juce::ValueTree& sampleData, WavocMonolithInfo::Ptr monolith)
    : ControlledObject (owner.getSampler().getMainController()),
      map (&owner),
      data (sampleData),
      undoManager (getMainController()->getControlUndoManager()),
      multiMic (sampleData.getNumChildren() > 0)
{
    // Set before the properties are applied, because the group is capped by this limit when it is
    // read from the tree.
    maxRRGroup = std::max (1, owner.getSampler().getRRGroupAmount());

    // What the tree leaves out has its default: every key and velocity.
    notes.set();
    velocities.set();
    auto& pool = owner.getSoundPool();
    const auto sampleIndex = getSampleIndex();

    // With children, each child describes one mic position and the parent carries the shared
    // properties. Without children the tree itself plays both parts.
    if (multiMic)
    {
        for (int i = 0; i < data.getNumChildren(); ++i)
            samples.add (pool.getStreamedSample (data.getChild (i), data, monolith.get(), i, sampleIndex));
    }
    else
    {
        samples.add (pool.getStreamedSample (data, data, monolith.get(), 0, sampleIndex));
    }

    const auto gamma = owner.getCrossfadeGamma();

    // Preloading is held back while the properties are applied one by one and is released after
    // the last, so the samples settle on their final range first.
    for (auto* sample : samples)
    {
        sample->setPreloadDeferred (true);
        sample->setCrossfadeGamma (gamma);
    }

    // With deferral off, start, end and loop values go straight into the samples, so they are in
    // place when the constructor returns. Later changes are queued.
    deferStreamingChanges = false;

    for (int i = 0; i < data.getNumProperties(); ++i)
    {
        const auto id = data.getPropertyName (i);
        updateInternalData (id, data[id]);
    }

    for (auto* sample : samples)
        sample->setPreloadDeferred (false);

    deferStreamingChanges = true;
}

ModulatorSamplerSound::~ModulatorSamplerSound()
{
    // The atomic pointers that readers use are cleared before the tables they point to are
    // destroyed.
    for (auto& table : envelopes)
        table = nullptr;

    for (auto& table : ownedEnvelopes)
        table = nullptr;

    // The map is held weakly and may be gone before the sound, in which case there is no pool to
    // tidy.
    if (auto* owner = map.get())
        owner->getSoundPool().requestCleanup();

    // Weak references held by queued jobs turn null here, so a job that runs after this point
    // skips its work.
    masterReference.clear();
}

bool ModulatorSamplerSound::appliesToNote (int note)
{
    // The range test comes before the lookup in the bitset. A purged sound, or one with a missing
    // file, answers no for every note.
    return juce::isPositiveAndBelow (note, 128) && notes[(size_t) note] && ! purged && allFilesPresent;
}

bool ModulatorSamplerSound::appliesToVelocity (int velocity) { return juce::isPositiveAndBelow (velocity, 128) && velocities[(size_t) velocity]; }

ModulatorSampler* ModulatorSamplerSound::getSampler() const { return map != nullptr ? &map->getSampler() : nullptr; }

// The position is looked up in the parent, so it follows when samples are added or removed. A tree
// outside a map gives -1.
int ModulatorSamplerSound::getSampleIndex() const
{
    const auto parent = data.getParent();
    return parent.isValid() ? parent.indexOf (data) : -1;
}

//==============================================================================
juce::var ModulatorSamplerSound::getDefaultPropertyValue (const juce::Identifier& id, const StreamingSamplerSound* first)
{
    using namespace SampleIds;

    if (id == HiKey || id == HiVel)
        return 127;

    if (id == Normalized || id == LoopEnabled || id == SampleState)
        return false;

    // Without a stored end, the first sample's own end is the default. Without a sample it is 0.
    if (id == SampleEnd || id == LoopEnd)
        return first != nullptr ? first->getSampleEnd() : 0;

    if (id == FileName || isTableProperty (id))
        return juce::String();

    return 0;
}

juce::var ModulatorSamplerSound::getSampleProperty (const juce::Identifier& id) const
{
    if (id == SampleIds::ID)
        return getSampleIndex();

    // With several mic positions the file names are stored in the children, and the first one
    // stands for the sound.
    if (id == SampleIds::FileName)
        return (multiMic ? data.getChild (0) : data).getProperty (SampleIds::FileName, juce::String());

    auto value = data.getProperty (id, getDefaultPropertyValue (id, samples.getFirst().get()));

    // Clamped on reading only: a stored HiKey of 200 reads as 127 while the tree keeps 200.
    if (isKeyOrVelocityProperty (id))
        return std::clamp ((int) value, 0, 127);

    return value;
}

int ModulatorSamplerSound::getFileLength() const
{
    auto* first = samples.getFirst().get();

    if (first == nullptr)
        return 0;

    // A length of 0 on a file that is not missing may mean that it has not been opened yet, so a
    // reader is requested before the length is read again.
    if (first->getFileAccess().getLength() == 0 && ! first->isMissing())
        first->getReader();

    return (int) std::min<juce::int64> (maxInt, first->getFileAccess().getLength());
}

// Used for limits. Unlike getSampleProperty, it falls back on the file's length for a missing end
// and not on the end the sample currently uses. With SampleEnd at 40000 and no LoopEnd stored, the
// loop end counts as 40000.
int ModulatorSamplerSound::getRangeValue (const juce::Identifier& id) const
{
    using namespace SampleIds;

    if (id == SampleEnd)
        return data.hasProperty (SampleEnd) ? (int) data[SampleEnd] : getFileLength();

    if (id == LoopEnd)
        return data.hasProperty (LoopEnd) ? (int) data[LoopEnd] : getRangeValue (SampleEnd);

    return (int) getSampleProperty (id);
}

juce::Range<int> ModulatorSamplerSound::getPropertyLimits (const juce::Identifier& id) const
{
    using namespace SampleIds;

    if (samples.isEmpty())
        return {};

    // The upper end is raised to the lower one when they cross, because std::clamp in
    // setSampleProperty is undefined for a reversed range. Conflicting values then leave a single
    // permitted value.
    const auto make = [] (int low, int high) { return juce::Range<int> (low, std::max (low, high)); };
    const auto value = [this] (const juce::Identifier& other) { return getRangeValue (other); };

    if (id == ID) return make (0, maxInt);
    if (id == Root) return make (0, 127);
    if (id == HiKey) return make (value (LoKey), std::max (127, value (LoKey)));
    if (id == LoKey) return make (0, std::max (0, value (HiKey)));
    // The velocity range must have room for both fades: with HiVel 127 and fades of 10 and 20,
    // LoVel can go up to 97.
    if (id == LoVel) return make (0, std::max (0, value (HiVel) - value (LowerVelocityXFade) - value (UpperVelocityXFade)));

    if (id == HiVel)
    {
        // The mirror image of the LoVel limit: LoVel 40 with fades of 10 and 20 allows HiVel from
        // 70 to 127.
        const auto m = value (LoVel) + value (LowerVelocityXFade) + value (UpperVelocityXFade);
        return make (m, std::max (127, m));
    }

    if (id == RRGroup) return make (1, std::max (1, maxRRGroup.load()));
    if (id == Volume) return make (-100, 18);
    if (id == Pan) return make (-100, 100);
    if (id == Normalized || id == LoopEnabled) return make (0, 1);
    if (id == Pitch) return make (-100, 100);
    if (id == SampleStart) return make (0, value (SampleEnd));
    if (id == SampleEnd) return make (value (SampleStart), getFileLength());
    if (id == SampleStartMod) return make (0, value (SampleEnd) - value (SampleStart));
    // The crossfade needs its own length of audio before the loop start, and the loop must be at
    // least as long. With SampleStart 0, a fade of 100 and LoopEnd 5000, the start may lie between
    // 100 and 4900.
    if (id == LoopStart) return make (value (SampleStart) + value (LoopXFade), value (LoopEnd) - value (LoopXFade));
    if (id == LoopEnd) return make (value (LoopStart) + value (LoopXFade), value (SampleEnd));
    // The shorter of the lead-in and the loop decides. SampleStart 0, LoopStart 300 and LoopEnd
    // 1300 allow a fade of at most 300.
    if (id == LoopXFade) return make (0, std::min (value (LoopStart) - value (SampleStart), value (LoopEnd) - value (LoopStart)));
    if (id == LowerVelocityXFade) return make (0, std::max (0, value (HiVel) - upperVelocityXFade - value (LoVel)));
    if (id == UpperVelocityXFade) return make (0, std::max (0, value (HiVel) - lowerVelocityXFade - value (LoVel)));
    if (id == SampleState) return make (0, 2);
    if (id == NumQuarters) return make (0, 128);

    return {};
}

juce::String ModulatorSamplerSound::getPropertyText (const juce::Identifier& id) const
{
    using namespace SampleIds;
    auto* first = samples.getFirst().get();

    if (first == nullptr)
        return {};

    const auto value = getSampleProperty (id);

    // The name in full: a monolith's stored name, a reference as it was given, or the whole path of a file.
    if (id == FileName)
        return first->getFileName (true);

    if (id == Root || id == HiKey || id == LoKey)
        return getNoteName ((int) value);

    // The text comes from the gain in use and not from the tree. A volume of -100 is stored as a
    // gain of 0, which reads back as -100.0 dB.
    if (id == Volume)
        return juce::String (juce::Decibels::gainToDecibels (gainFactor.load(), -100.0f), 1) + " dB";

    if (id == Pan)
    {
        const auto pan = (int) value;
        return pan == 0 ? juce::String ("C") : juce::String (std::abs (pan)) + (pan < 0 ? " L" : " R");
    }

    if (id == Normalized)
        return (bool) value ? "Enabled" : "Disabled";

    if (id == Pitch)
        return value.toString() + " ct";

    // Read from the sample, so the text can lag behind the tree until a queued change has been
    // applied.
    if (id == LoopEnabled)
        return first->isLoopEnabled() ? "Enabled" : "Disabled";

    if (id == SampleState)
        return first->getStatusName();

    return value.toString();
}

// These properties end up in the streamed samples and so take the deferred route in
// updateInternalData. A new one also needs a branch in pushStreamingValue.
bool ModulatorSamplerSound::isStreamingProperty (const juce::Identifier& id)
{
    using namespace SampleIds;
    return id == SampleStart || id == SampleEnd || id == LoopStart || id == LoopEnabled || id == SampleStartMod || id == LoopEnd
           || id == LoopXFade || id == SampleState;
}

void ModulatorSamplerSound::setSampleProperty (const juce::Identifier& id, const juce::var& value, bool useUndo)
{
    using namespace SampleIds;
    // A null undo manager makes the tree change without an undo step. The choice is passed on to
    // the dependent changes below, so that they are undone along with the main one.
    auto* undo = useUndo ? undoManager : nullptr;

    // The index is where the tree lies in the map, never a property of its own.
    if (id == ID)
        return;

    // A text would become 0 through the integer conversion below.
    if (isTableProperty (id) || id == FileName)
    {
        data.setProperty (id, value.toString(), undo);
        return;
    }

    // A value that is not a number has no integer to become: the property keeps the one it has.
    if (value.isDouble() && std::isnan ((double) value))
        return;

    const auto v = (int) value;

    if (id == SampleStart)
    {
        // The neighbours are read once, before any of them moves, so the comparisons below work on
        // the old values.
        const auto ls = getRangeValue (LoopStart), sm = getRangeValue (SampleStartMod), se = getRangeValue (SampleEnd);
        const auto le = getRangeValue (LoopEnd), xf = getRangeValue (LoopXFade);

        // The crossfade shrinks before the loop start moves, because it narrows the range that the
        // loop start is clamped to. Moving the start to 1000 with LoopStart 800, a fade of 100 and
        // LoopEnd 5000 first sets the fade to 0 and then LoopStart to 1000. The nested calls go
        // one level deep, since none of them sets a sample start or end.
        if (ls - xf < v) setSampleProperty (LoopXFade, std::max (0, ls - v), useUndo);
        if (ls < v) setSampleProperty (LoopStart, v, useUndo);
        if (se - v < sm) setSampleProperty (SampleStartMod, se - v, useUndo);
        if (le - xf < v) setSampleProperty (LoopXFade, std::max (0, le - v), useUndo);
        if (le < v) setSampleProperty (LoopEnd, v, useUndo);
    }
    else if (id == SampleEnd)
    {
        const auto ls = getRangeValue (LoopStart), le = getRangeValue (LoopEnd);

        if (v < le) setSampleProperty (LoopEnd, v, useUndo);
        if (v < ls) setSampleProperty (LoopStart, v, useUndo);
    }

    // Taken after the dependent properties have moved, because the limits are derived from their
    // current values.
    const auto limits = getPropertyLimits (id);
    // These have limits of [0, 0], which would store every value as 0 and lose it.
    const auto unlimited = id == NormalizedPeak || id == Reversed || ! isKnownProperty (id);
    // Only the tree is written here. The cached members and the samples change in
    // updateInternalData.
    data.setProperty (id, unlimited ? v : std::clamp (v, limits.getStart(), limits.getEnd()), undo);
}

//==============================================================================
void ModulatorSamplerSound::updateInternalData (const juce::Identifier& id, const juce::var& newValue, bool allowDeferral)
{
    using namespace SampleIds;

    if (isStreamingProperty (id))
    {
        const auto v = (int) newValue;

        // A direct push applies the value on the calling thread. The constructor relies on this
        // while it goes through the tree.
        if (! deferStreamingChanges || ! allowDeferral)
            return pushStreamingValue (id, v);

        auto* sampler = getSampler();

        if (sampler == nullptr)
            return;

        // The sound may be deleted, or taken out of the sampler, before the job runs. The job
        // tests for both and then does nothing.
        const juce::WeakReference<ModulatorSamplerSound> self (this);
        getMainController()->getKillStateHandler().deferToThread (
            sampler,
            [self, id, v] (Processor*)
            {
                if (self != nullptr && ! self->isRemoved())
                    self->pushStreamingValue (id, v);

                return SafeFunctionCall::Status::OK;
            },
            TargetThread::SampleLoadingThread);
        return;
    }

    if (isTableProperty (id))
    {
        updateEnvelopeTable (id == GainTable ? 0 : (id == PitchTable ? 1 : 2), newValue.toString());
        return loadEntireSampleIfMaxPitch();
    }

    // The cached values below are in the units playback needs. A volume of -6 gives a gain of
    // about 0.501, and -100 or less gives silence. A pitch of 1200 doubles the speed.
    const auto v = (int) newValue;

    // Changing one end keeps the other unless they would cross, in which case the range shrinks to
    // one value. On keys 40 to 80, a HiKey of 60 gives 40 to 60, and a HiKey of 30 gives just 30.
    // Starting from the full range, the constructor reaches the same result whichever end the tree
    // lists first.
    if (id == Root)
        rootNote = std::clamp (v, 0, 127);
    else if (id == HiKey)
        setRange (notes, notes.none() ? 0 : std::min ({ v, lowestBit (notes), 127 }), v);
    else if (id == LoKey)
        setRange (notes, v, std::max (highestBit (notes), v));
    else if (id == HiVel)
        setRange (velocities, velocities.none() ? 0 : std::min ({ v, lowestBit (velocities), 127 }), v);
    else if (id == LoVel)
        setRange (velocities, v, std::max (highestBit (velocities), v));
    else if (id == RRGroup)
        rrGroup = std::min (v, maxRRGroup.load());
    else if (id == Volume)
        gainFactor = v > -100 ? std::pow (10.0f, (float) v / 20.0f) : 0.0f;
    else if (id == Pan)
    {
        // A constant-power pan law, scaled so that the centre is 1 on both sides. At -100 the
        // angle is 0, which gives about 1.414 on the left and 0 on the right. The centre is set to
        // exactly 1 to keep rounding out of it.
        const auto angle = (std::clamp ((float) v / 100.0f, -1.0f, 1.0f) + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        leftGain = v == 0 ? 1.0f : juce::MathConstants<float>::sqrt2 * std::cos (angle);
        rightGain = v == 0 ? 1.0f : juce::MathConstants<float>::sqrt2 * std::sin (angle);
    }
    else if (id == Pitch)
        pitchFactor = std::pow (2.0, (double) v / 1200.0);
    else if (id == Normalized)
        updateNormalization (v != 0);
    else if (id == LowerVelocityXFade)
        lowerVelocityXFade = v;
    else if (id == UpperVelocityXFade)
        upperVelocityXFade = v;
    else if (id == NumQuarters)
        numQuarters = std::clamp ((double) newValue, 0.0, 128.0);

    // Root and HiKey decide the highest pitch ratio, so it is tested again after a change.
    loadEntireSampleIfMaxPitch();
}

ModulatorSamplerSound::EnvelopeTable* ModulatorSamplerSound::getEnvelopeTable (int kind) const noexcept
{
    // Kind 0 is gain, 1 is pitch and 2 is low-pass. Null means that the sound has no such table,
    // or that the kind is out of range.
    return juce::isPositiveAndBelow (kind, 3) ? envelopes[(size_t) kind].load() : nullptr;
}

void ModulatorSamplerSound::updateEnvelopeTable (int kind, const juce::String& text)
{
    auto& owned = ownedEnvelopes[(size_t) kind];

    if (text.isNotEmpty())
    {
        if (owned == nullptr)
        {
            owned = std::make_unique<EnvelopeTable> (*this, (EnvelopeTable::Kind) kind, text);
            // The pointer is published after the table has been fully built, so a reader sees
            // either null or a finished table.
            envelopes[(size_t) kind] = owned.get();

            if (auto* sampler = getSampler(); sampler != nullptr && kind == (int) EnvelopeTable::Kind::LowPass)
                sampler->createEnvelopeFilter();
        }

        return;
    }

    if (owned == nullptr)
        return;

    // The pointer is cleared first, so that new readers no longer find the table. Its destruction
    // comes later.
    envelopes[(size_t) kind] = nullptr;
    // The job shares ownership, so the table stays alive while the job waits and a reader that
    // fetched it earlier is not cut off at once. Without a sampler it is destroyed when this
    // method returns.
    std::shared_ptr<EnvelopeTable> retired (owned.release());

    if (auto* sampler = getSampler())
        getMainController()->getKillStateHandler().deferToThread (
            sampler,
            [retired] (Processor*) mutable
            {
                retired = nullptr;
                return SafeFunctionCall::Status::OK;
            },
            TargetThread::SampleLoadingThread);
}

void ModulatorSamplerSound::pushStreamingValue (const juce::Identifier& id, int v)
{
    using namespace SampleIds;

    // Only state 1 purges the sound. The other states allowed by the limits, 0 and 2, count as not
    // purged.
    if (id == SampleState)
        return setSoundPurged (v == 1);

    // The mic positions get identical values, which keeps them aligned with each other.
    for (auto* sample : samples)
    {
        if (id == SampleStart) sample->setSampleStart (v);
        else if (id == SampleEnd) sample->setSampleEnd (v);
        else if (id == SampleStartMod) sample->setSampleStartModulation (v);
        else if (id == LoopEnabled) sample->setLoopEnabled (v == 1);
        else if (id == LoopStart) sample->setLoopStart (v);
        else if (id == LoopEnd) sample->setLoopEnd (v);
        else if (id == LoopXFade) sample->setCrossfadeLength (v);
    }
}

void ModulatorSamplerSound::updateNormalization (bool shouldNormalize)
{
    normalized = shouldNormalize;

    if (! shouldNormalize)
    {
        normalizationGain = 1.0f;
        return;
    }

    if (data.hasProperty (SampleIds::NormalizedPeak))
    {
        // Despite its name, the property holds the gain worked out below and not the peak, so it
        // is used as it stands. While it exists the audio is not scanned again.
        const auto peak = (float) data[SampleIds::NormalizedPeak];
        // Zero, infinity, NaN and denormal values in the tree are turned into silence instead of
        // reaching the output.
        normalizationGain = std::isnormal (peak) ? peak : 0.0f;
        return;
    }

    // One peak is taken over the mic positions, so they share one gain and keep their balance.
    float peak = 0.0f;

    for (auto* sample : samples)
        peak = std::max (peak, sample->computePeak());

    // The gain only raises the level and is capped. A peak of 0.25 gives 4, a peak of 2 gives 1,
    // and a peak of 0.0001 stops at 1024. Silent audio gives 0, which avoids the division by zero.
    const auto gain = peak > 0.0f ? std::max (1.0f, std::min (1024.0f, 1.0f / peak)) : 0.0f;
    normalizationGain = gain;
    // A derived value, so it is written without an undo step.
    data.setProperty (SampleIds::NormalizedPeak, (double) gain, nullptr);
}

//==============================================================================
float ModulatorSamplerSound::getVelocityCrossfadeGain (int velocity) const noexcept
{
    const auto upper = upperVelocityXFade.load(), lower = lowerVelocityXFade.load();

    if (upper == 0 && lower == 0)
        return 1.0f;

    const auto low = lowestBit (velocities), high = highestBit (velocities);

    // The gain falls over the top of the range. With a high end of 100 and a fade of 20, velocity
    // 80 gives 1 and velocity 90 gives 0.5. Where the two fades overlap, this one wins.
    if (upper > 0 && velocity >= high - upper && velocity < high)
        return 1.0f - (float) (velocity - (high - upper)) / (float) upper;

    // The gain rises from the bottom: with a low end of 40 and a fade of 10, velocity 40 gives 0,
    // 45 gives 0.5, and 50 lies past the fade.
    if (lower > 0 && velocity >= low && velocity < low + lower)
        return (float) (velocity - low) / (float) lower;

    return 1.0f;
}

juce::Range<int> ModulatorSamplerSound::getKeyRange() const
{
    const auto low = (int) getSampleProperty (SampleIds::LoKey);
    // HiKey is inclusive while the end of a juce::Range is not, hence the 1. Keys 60 to 60 give
    // [60, 61), and a HiKey below LoKey gives an empty range.
    return { low, std::max (low, (int) getSampleProperty (SampleIds::HiKey) + 1) };
}

juce::Range<int> ModulatorSamplerSound::getVelocityRange() const
{
    const auto low = (int) getSampleProperty (SampleIds::LoVel);
    return { low, std::max (low, (int) getSampleProperty (SampleIds::HiVel) + 1) };
}

double ModulatorSamplerSound::getHighestPitchRatio() const
{
    if (samples.isEmpty())
        return 1.0;

    // Read from the tree and not from the cached members, so the constructor sees the final keys
    // while it is still applying properties. HiKey 96 over root 60 is 36 semitones, a ratio of 8.
    const auto semitones = (int) getSampleProperty (SampleIds::HiKey) - (int) getSampleProperty (SampleIds::Root);
    return std::pow (2.0, (double) semitones / 12.0);
}

void ModulatorSamplerSound::loadEntireSampleIfMaxPitch()
{
    auto* sampler = getSampler();

    // A ratio of exactly 8 still streams. One more semitone, about 8.48, has the samples loaded
    // whole on the loading thread.
    if (getHighestPitchRatio() <= 8.0 || sampler == nullptr)
        return;

    const juce::WeakReference<ModulatorSamplerSound> self (this);
    getMainController()->getKillStateHandler().deferToThread (
        sampler,
        [self] (Processor*)
        {
            if (self != nullptr)
                for (auto* sample : self->samples)
                    sample->loadEntireSample();

            return SafeFunctionCall::Status::OK;
        },
        TargetThread::SampleLoadingThread);
}

int ModulatorSamplerSound::setMaxRRGroup (int newMax)
{
    maxRRGroup = newMax;
    // Taken from the tree again, so raising the limit brings back a group that a lower one had
    // cut. A stored 5 becomes 3 under a limit of 3 and returns to 5 under a limit of 8.
    rrGroup = std::min (newMax, (int) data.getProperty (SampleIds::RRGroup, 0));
    return rrGroup;
}

//==============================================================================
void ModulatorSamplerSound::setSoundPurged (bool shouldBePurged)
{
    if (purged == shouldBePurged)
        return;

    purged = shouldBePurged;

    for (auto* sample : samples)
        sample->setPurged (shouldBePurged);
}

void ModulatorSamplerSound::setMicPurged (int index, bool shouldBePurged)
{
    // While the whole sound is purged, a request for a single position is dropped and not
    // remembered. The index is also kept within the 8 flags.
    if (purged || ! juce::isPositiveAndBelow (index, 8))
        return;

    purgedMics[(size_t) index] = shouldBePurged;

    // A sound can have fewer positions than there are flags. An index past the last one gives
    // null, and then only the flag changes.
    if (auto* sample = samples[index].get())
        sample->setPurged (shouldBePurged);
}

void ModulatorSamplerSound::setPlayReversed (bool shouldBeReversed)
{
    // Returning early matters because refreshPreloadSizes calls this for its sounds on each run.
    if (reversed == shouldBeReversed)
        return;

    reversed = shouldBeReversed;

    for (auto* sample : samples)
        sample->setReversed (shouldBeReversed);
}

void ModulatorSamplerSound::refreshFileState()
{
    bool allPresent = true;

    for (auto* sample : samples)
    {
        // The state is looked up for each sample even after one was found missing. A single
        // missing position is enough to stop the whole sound from answering to notes.
        sample->getFileAccess().refreshMissing();
        allPresent = allPresent && ! sample->isMissing();
    }

    allFilesPresent = allPresent;
}

bool ModulatorSamplerSound::hasUnloadedMic() const
{
    // Purged positions count neither here nor in hasLoadedMic. Both are true for a partly loaded
    // sound, and both are false when its positions are all purged.
    for (auto* sample : samples)
        if (! sample->isPurged() && sample->getNumReadySamples() == 0)
            return true;

    return false;
}

bool ModulatorSamplerSound::hasLoadedMic() const
{
    for (auto* sample : samples)
        if (! sample->isPurged() && sample->getNumReadySamples() > 0)
            return true;

    return false;
}

std::unique_ptr<juce::AudioFormatReader> ModulatorSamplerSound::createReaderForMic (int index) const
{
    if (samples.isEmpty())
        return nullptr;

    // An index past the end falls back on the last position: asking for 5 of 3 reads the one at
    // index 2.
    auto* sample = samples[std::clamp (index, 0, samples.size() - 1)].get();

    // A monolithic sample lies inside a larger file, so it supplies its own reader instead of
    // having its file opened.
    if (sample->isMonolithic())
        return sample->createStandaloneReader();

    if (map != nullptr)
        return std::unique_ptr<juce::AudioFormatReader> (map->getSoundPool().getAudioFormatManager().createReaderFor (sample->getFileAccess().getFile()));

    // Without a map there is no pool to lend its formats, so a temporary manager is set up for
    // this one file.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The manager takes ownership of the format object and deletes it.
    formats.registerFormat (new wavoc::VexaLosslessAudioFormat(), false);
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (sample->getFileAccess().getFile()));
}

juce::AudioSampleBuffer ModulatorSamplerSound::renderPreview (int mic, int startOffset, double masterSampleRate, double& playbackRate) const
{
    using namespace SampleIds;
    const auto reader = createReaderForMic (mic);

    if (reader == nullptr)
        return {};

    // Capped at 268435456 samples, so that the length fits an int and the buffer size stays
    // bounded.
    const auto length = (int) std::min<juce::int64> (reader->lengthInSamples, 1 << 28);
    const auto start = std::clamp (startOffset, 0, length);
    juce::AudioSampleBuffer buffer (2, length - start);
    reader->read (&buffer, 0, length - start, start, true, true);

    auto* first = samples.getFirst().get();
    // The pitch is not rendered into the audio. The caller has to play the buffer at this rate:
    // 1200 cents on a 44100 Hz sample give 88200. When no reader is available, the argument is
    // left untouched.
    playbackRate = (first != nullptr ? first->getSampleRate() : reader->sampleRate) * std::pow (2.0, (double) (int) getSampleProperty (Pitch) / 1200.0);

    // The tables receive the start offset because the buffer begins there and not at the start of
    // the file.
    if (auto* pitch = getEnvelopeTable (1))
        pitch->applyToBuffer (buffer, start);

    buffer.applyGain (0, 0, buffer.getNumSamples(), getBalanceGain (false));
    buffer.applyGain (1, 0, buffer.getNumSamples(), getBalanceGain (true));

    if ((bool) getSampleProperty (Normalized))
        buffer.applyGain (getNormalizationGain());

    buffer.applyGain (getGainFactor());

    if (auto* gain = getEnvelopeTable (0))
        gain->applyToBuffer (buffer, start);

    if (auto* lowPass = getEnvelopeTable (2))
        lowPass->applyToBuffer (buffer, start);

    // The loop points are moved into the buffer's own positions: with a start of 1000, a loop from
    // 5000 to 9000 becomes 4000 to 8000. The loop end is bounded below by the loop start, so the
    // length cannot be negative.
    const auto loopStart = std::clamp ((int) getSampleProperty (LoopStart) - start, 0, buffer.getNumSamples());
    const auto loopEnd = std::clamp ((int) getSampleProperty (LoopEnd) - start, loopStart, buffer.getNumSamples());

    // An empty loop would never fill the buffer: such a sound plays once.
    if ((bool) getSampleProperty (LoopEnabled) && loopEnd > loopStart)
    {
        // At least three times the master rate in samples, which is 144000 at 48000, or up to the
        // loop end if that is longer.
        const auto wanted = std::max (loopEnd, (int) (3.0 * masterSampleRate));
        juce::AudioSampleBuffer looped (2, wanted);

        for (int channel = 0; channel < 2; ++channel)
        {
            looped.copyFrom (channel, 0, buffer, channel, 0, loopEnd);

            // Whole loops are copied from the unlooped buffer and the last is cut to fit. With a
            // loop from 4000 to 8000, each pass adds 4000 samples. The loop crossfade is not
            // applied here.
            for (int written = loopEnd; written < wanted;)
            {
                const auto count = std::min (loopEnd - loopStart, wanted - written);
                looped.copyFrom (channel, written, buffer, channel, loopStart, count);
                written += count;
            }
        }

        buffer = std::move (looped);
    }

    return buffer;
}

//==============================================================================
void ModulatorSamplerSound::RRGroupTable::addSound (const ModulatorSamplerSound& sound) noexcept
{
    // Purged sounds are left out, so their group does not raise the highest number found for a
    // note.
    if (sound.isPurged() || sound.samples.isEmpty())
        return;

    // A purged mic position leaves the sound playing its others, so it counts, unlike a missing file.
    for (auto* sample : sound.samples)
        if (sample == nullptr || sample->isMissing())
            return;

    const auto keys = sound.getKeyRange(), velocityRange = sound.getVelocityRange();
    // The cells are signed bytes, so a larger group is stored as 127.
    const auto group = (std::int8_t) std::clamp (sound.getRRGroup(), 0, 127);

    // The ends are exclusive, hence the clamp to 128 and not 127. An empty range adds nothing.
    for (int note = std::clamp (keys.getStart(), 0, 128); note < std::clamp (keys.getEnd(), 0, 128); ++note)
        for (int velocity = std::clamp (velocityRange.getStart(), 0, 128); velocity < std::clamp (velocityRange.getEnd(), 0, 128); ++velocity)
        {
            // One row of 128 velocities per note: note 60 at velocity 100 is cell 7780. Keeping
            // the maximum makes the result independent of the order in which sounds are added.
            auto& cell = cells[(size_t) (note * 128 + velocity)];
            cell = std::max (cell, group);
        }
}

int ModulatorSamplerSound::RRGroupTable::getHighestGroup (int note, int velocity) const noexcept
{
    // Values outside the table give -1 instead of reading past its end.
    if (! juce::isPositiveAndBelow (note, 128) || ! juce::isPositiveAndBelow (velocity, 128))
        return -1;

    return cells[(size_t) (note * 128 + velocity)];
}

//==============================================================================
void ModulatorSamplerSound::selectSoundsByPattern (const juce::String& fullPattern, ModulatorSampler& sampler, juce::Array<Ptr>& selection)
{
    auto pattern = fullPattern;
    bool remove = false;

    // "sub:" takes matches out of the selection and "add:" keeps what is there. Without a prefix
    // the selection starts afresh, even if the pattern then turns out to be invalid.
    if (pattern.startsWith ("sub:"))
    {
        remove = true;
        pattern = pattern.substring (4);
    }
    else if (pattern.startsWith ("add:"))
    {
        pattern = pattern.substring (4);
    }
    else
    {
        selection.clear();
    }

    // Each part of a join is a selection of its own, and the sounds that all of them hold are added, or taken out after
    // "sub:": added there, they would grow a selection that the pattern asks to shrink.
    if (pattern.containsChar ('&'))
    {
        std::vector<juce::Array<Ptr>> parts;

        for (const auto& part : juce::StringArray::fromTokens (pattern, "&", ""))
        {
            parts.emplace_back();
            // Each part starts from an empty list, so a "sub:" inside a join has nothing to take
            // from and makes the whole join match nothing.
            selectSoundsByPattern (part, sampler, parts.back());
        }

        // A sound that is in every part is also in the shortest one, so checking that list is
        // enough. There is at least one part, because the pattern contains a separator.
        const auto smallest = std::min_element (parts.begin(), parts.end(), [] (auto& a, auto& b) { return a.size() < b.size(); });

        for (const auto& sound : *smallest)
        {
            if (! std::all_of (parts.begin(), parts.end(), [&] (const auto& part) { return part.contains (sound); }))
                continue;

            if (remove)
                selection.removeAllInstancesOf (sound);
            else
                selection.addIfNotAlreadyThere (sound);
        }

        return;
    }

    std::regex expression;

    try
    {
        expression = std::regex (pattern.toStdString());
    }
    catch (const std::regex_error&)
    {
        // An invalid expression matches nothing. Inside a join its empty part leaves the join
        // without matches.
        return;
    }

    for (auto& sound : sampler.getSamplerSounds())
    {
        // A match anywhere in the full name counts, which can include the folders of a file's
        // path. Anchors are needed to match the whole name.
        if (! std::regex_search (sound->getPropertyText (SampleIds::FileName).toStdString(), expression))
            continue;

        if (remove)
            selection.removeAllInstancesOf (sound);
        else
            selection.addIfNotAlreadyThere (sound);
    }
}
} // namespace vexa
