/*
 * Carries audio from one writer to its readers through a ring, or through a single frame when the
 * block size is 1, and keeps the connections in step with a property of the hosting node.
 * prepare() sizes the ring and raises a count that makes each reader start again at the ring's
 * beginning; from then on write() and addTo() move their own positions by the block length.
 * connect() rewires, prepares and stores the ids, while a stored list is wired up by a deferred
 * function. Differing specs are checked in the same deferred way.
 */
#include "nodes/library/routing/DynamicCable.h"

#include "nodes/library/routing/SendReceive.h"
#include "nodes/runtime/NodeErrorList.h"
#include "nodes/runtime/properties/PropertyIds.h"

namespace nodalis::cable
{
namespace
{
constexpr auto receivePath = "routing::receive";

// For "b; a;;b" this gives b and a: spaces around an id and empty entries go, and duplicates are
// compared with case.
juce::StringArray splitIds (const juce::String& text)
{
    juce::StringArray ids;
    ids.addTokens (text, ";", "");
    ids.trim();
    ids.removeEmptyStrings();
    ids.removeDuplicates (false);
    return ids;
}

bool isValid (const PrepareSpecs& specs) noexcept { return specs.numChannels > 0 && specs.sampleRate > 0.0 && specs.blockSize > 0; }
} // namespace

dynamic::dynamic() : connection (PropertyIds::Connection, juce::String()) {}

void dynamic::initialise (NodeContext& sendNode)
{
    owner = &sendNode;
    connection.initialise (sendNode);
    connection.setChangeCallback ([this] (const juce::Identifier&, const juce::var& ids) { connectListedReceivers (ids); });

    if (connection.getValue().isNotEmpty())
        connectListedReceivers (connection.getValue());
}

juce::Colour dynamic::getOwnerColour() const
{
    auto* node = owner.get();

    if (node == nullptr)
        return {};

    // The colour may be stored as a number or as text such as "0xff102030"; the cast keeps the low
    // 32 bits, alpha first. A missing property reads as 0, which is transparent.
    const auto value = node->getValueTree()[PropertyIds::NodeColour];
    const auto text = value.toString();
    return juce::Colour ((juce::uint32) (text.startsWithIgnoreCase ("0x") ? text.substring (2).getHexValue64() : (juce::int64) value));
}

juce::StringArray dynamic::getConnectedIds() const { return splitIds (connection.getValue()); }

void dynamic::connectListedReceivers (const juce::var& value)
{
    auto* node = owner.get();

    if (node == nullptr)
        return;

    // Later, when every node of a network that is still loading exists.
    node->addPostInitFunction (
        [cable = juce::WeakReference<dynamic> (this), ids = splitIds (value.toString())]
        {
            // The cable or its node may be deleted before this runs, so both weak references are
            // looked up again.
            auto* self = cable.get();
            auto* sendNode = self != nullptr ? self->owner.get() : nullptr;

            if (sendNode == nullptr)
                return true;

            auto found = false;

            for (const auto& receiver : sendNode->findHostedNodes (receivePath, false))
            {
                auto* object = static_cast<routing::receive<dynamic>*> (receiver.object);

                if (object == nullptr || ! ids.contains (receiver.id))
                    continue;

                // Connecting again would restart the reader and empty the ring through prepare(),
                // so a receiver that already reads this cable counts as found and is left alone.
                if (&object->getSource() != self)
                    connect (*self, *object, true);

                found = true;
            }

            return found;
        });
}

void dynamic::connect (dynamic& sendCable, routing::receive<dynamic>& receiver, bool shouldConnect)
{
    receiver.connect (shouldConnect ? &sendCable : nullptr);

    // Preparing again puts the write position and the readers back to the ring's start. A reader
    // that joined at 0 while the write position stood elsewhere would hear a delay that depends on
    // the moment of connecting.
    if (isValid (sendCable.specs))
        sendCable.prepare (sendCable.specs);

    auto* sendNode = sendCable.owner.get();

    if (sendNode == nullptr)
        return;

    auto ids = sendCable.getConnectedIds();

    for (const auto& node : sendNode->findHostedNodes (receivePath, true))
    {
        if (node.object != &receiver)
            continue;

        if (shouldConnect)
            ids.addIfNotAlreadyThere (node.id);
        else
            ids.removeString (node.id);
    }

    // Sorted, so that the same set of receivers gives the same text whatever the order of
    // connecting.
    ids.sort (false);
    sendCable.connection.storeValue (ids.joinIntoString (";"), sendNode->getUndoManager());
}

void dynamic::setCounterpartSpecs (const PrepareSpecs& newSpecs)
{
    counterpartSpecs = newSpecs;
    checkSpecs();
}

void dynamic::checkSpecs()
{
    auto* node = owner.get();

    // Both sides need valid specs first. A check that is already waiting reads the specs when it
    // runs, so it covers later changes too.
    if (node == nullptr || checkPending || ! isValid (specs) || ! isValid (counterpartSpecs))
        return;

    // Deferred, since a prepare clears the node's errors; it runs once and clears what an earlier check found.
    checkPending = true;
    node->addPostInitFunction (
        [cable = juce::WeakReference<dynamic> (this)]
        {
            auto* self = cable.get();
            auto* sendNode = self != nullptr ? self->owner.get() : nullptr;

            if (sendNode == nullptr)
                return true;

            self->checkPending = false;
            auto& errors = sendNode->getErrorList();

            for (auto code : { ErrorCode::ChannelMismatch, ErrorCode::SampleRateMismatch, ErrorCode::BlockSizeMismatch })
                errors.clearErrors (sendNode, code);

            const auto& own = self->specs;
            const auto& other = self->counterpartSpecs;

            // At most one mismatch is recorded: channels come before sample rate, and sample rate
            // before block size.
            if (own.numChannels != other.numChannels)
                errors.recordError (*sendNode, { ErrorCode::ChannelMismatch, other.numChannels, own.numChannels });
            else if (own.sampleRate != other.sampleRate)
                errors.recordError (*sendNode, { ErrorCode::SampleRateMismatch, (int) other.sampleRate, (int) own.sampleRate });
            else if (own.blockSize != other.blockSize)
                errors.recordError (*sendNode, { ErrorCode::BlockSizeMismatch, other.blockSize, own.blockSize });

            return true;
        });
}

dynamic::~dynamic()
{
    // The list is emptied first, so a reader that calls removeReader() from cableHasGone() does
    // not change the vector under this loop.
    for (auto* reader : std::exchange (readers, {}))
        reader->cableHasGone (*this);
}

void dynamic::prepare (const PrepareSpecs& newSpecs)
{
    specs = newSpecs;
    checkSpecs();
    // A negative channel count stands for the maximum.
    numChannels = std::clamp (specs.numChannels < 0 ? maxNumChannels : specs.numChannels, 0, maxNumChannels);
    ringLength = isFrameMode() ? 0 : std::max (0, specs.blockSize);
    // One channel follows the other: with 2 channels of 512 samples, channel 1 starts at 512.
    ring.assign ((size_t) (numChannels * ringLength), 0.0f);
    writePosition = 0;
    // Not 0 even when the count wraps, because a fresh ReadPosition holds 0 and must not match.
    preparation = std::max (1u, preparation + 1);
    frame.fill (0.0f);
}

void dynamic::clear() noexcept
{
    // The positions stay as they are, so readers keep their delay.
    std::fill (ring.begin(), ring.end(), 0.0f);
    frame.fill (0.0f);
}

void dynamic::write (const ProcessDataDyn& block) noexcept
{
    if (ringLength == 0)
        return;

    const auto channels = std::min (numChannels, block.getNumChannels());

    for (int done = 0; done < block.numSamples;)
    {
        // A run stops at the ring's end: with a ring of 512, a write position of 448 and 128
        // samples, 64 go to the end and 64 to the start.
        const auto count = std::min (ringLength - writePosition, block.numSamples - done);

        for (int c = 0; c < channels; ++c)
            std::copy_n (block.channels[(size_t) c] + done, count, ring.data() + c * ringLength + writePosition);

        done += count;
        writePosition = (writePosition + count) % ringLength;
    }

    for (int c = 0; c < std::min (channels, (int) peaks.size()); ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (block.channels[(size_t) c], block.numSamples);
        peaks[(size_t) c] = std::max (-range.getStart(), range.getEnd());
    }
}

void dynamic::writeFrame (Frame input) noexcept
{
    std::copy_n (input.begin(), std::min ((size_t) numChannels, input.size()), frame.begin());

    for (size_t c = 0; c < std::min ({ (size_t) numChannels, input.size(), peaks.size() }); ++c)
        peaks[c] = std::abs (input[c]);
}

float dynamic::getPeak (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, (int) peaks.size()) ? peaks[(size_t) channel].load() : 0.0f;
}

void dynamic::addTo (const ProcessDataDyn& block, float gain, ReadPosition& reader) const noexcept
{
    if (ringLength == 0)
        return;

    if (reader.preparation != preparation || ! juce::isPositiveAndBelow (reader.position, ringLength))
        reader = { 0, preparation };

    // Read on from where this reader stopped, not from the samples written last: read before the send, those are as
    // many samples old as the block is long, so blocks of changing lengths would hear some samples twice and skip others.
    const auto channels = std::min (numChannels, block.getNumChannels());
    // A block longer than the ring has one ring's length added, but the position still moves by
    // the full block, in step with write().
    const auto length = std::min (block.numSamples, ringLength);
    auto readPosition = reader.position;
    reader.position = (reader.position + block.numSamples) % ringLength;

    for (int done = 0; done < length;)
    {
        const auto count = std::min (ringLength - readPosition, length - done);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::addWithMultiply (block.channels[(size_t) c] + done, ring.data() + c * ringLength + readPosition,
                                                          gain, count);

        done += count;
        readPosition = (readPosition + count) % ringLength;
    }
}

void dynamic::addFrameTo (Frame output, float gain) const noexcept
{
    for (size_t c = 0; c < std::min ((size_t) numChannels, output.size()); ++c)
        output[c] += frame[c] * gain;
}

void dynamic::addReader (Reader& reader)
{
    // Listed once at most, so that a reader hears of the cable's end only once.
    if (std::find (readers.begin(), readers.end(), &reader) == readers.end())
        readers.push_back (&reader);
}

void dynamic::removeReader (Reader& reader) { std::erase (readers, &reader); }
} // namespace nodalis::cable
