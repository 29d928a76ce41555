/*
 * Maps each source channel to at most one destination, keeps a second table of the same shape for
 * sends, and holds a smoothed peak level per channel. After construction, routes and channel
 * counts are edited inside change(), which shuts out other writers, refreshes the owner's cached
 * left and right channels and notifies once the lock is released. Readers load the atomics
 * directly. Stored routes may point past the current channel counts, and lookUp() hides them until
 * the counts grow. Levels pass from setGainValuesFromBuffers() to getGainValue() while
 * registerMeters() has a channel registered.
 */
#include "core/processors/RoutableProcessor.h"

#include "dsp/Signal.h"

namespace vexa
{
using MatrixData = RoutableProcessor::MatrixData;

// Bypasses change(), whose connectionChanged() call would reach an owner still under construction.
// The owner declares its channel fields before its matrix, so they already exist when they are
// written here.
MatrixData::MatrixData (RoutableProcessor& routable) : owner (routable)
{
    setDefaultRoutes();
    updateOwnerChannels();
}

template <typename Function>
void MatrixData::change (Function&& function)
{
    {
        const std::scoped_lock guard (writeLock);
        function();
        updateOwnerChannels();
    }

    // The lock is released by now, so a callback can edit the matrix again without waiting for a
    // lock that its own thread holds.
    owner.connectionChanged();
    sendChangeMessage();
}

// Left is the lowest connected source. Right is the next one, or the last one for a stereo pair:
// with sources 0, 2 and 4 connected, right is 2 or 4 respectively. A lone connection leaves right
// at -1, but for a stereo pair it serves as both.
void MatrixData::updateOwnerChannels() noexcept
{
    int left = -1, right = -1;

    for (int source = 0; source < numSourceChannels; ++source)
    {
        if (connections[(size_t) source] < 0)
            continue;

        // Tested before left is set; otherwise the first connected source would also be taken as
        // right when there is no stereo pair.
        if (allowedConnections == stereoPair || (left >= 0 && right < 0))
            right = source;

        if (left < 0)
            left = source;
    }

    owner.leftSourceChannel = left;
    owner.rightSourceChannel = right;
    owner.leftTargetChannel = left < 0 ? -1 : connections[(size_t) left].load();
    owner.rightTargetChannel = right < 0 ? -1 : connections[(size_t) right].load();
}

void MatrixData::setNumSourceChannels (int count)
{
    count = std::clamp (count, 1, maxNumChannels);

    if (count == numSourceChannels)
        return;

    // Only the count changes. Routes of channels that are cut off stay stored and show again when
    // the count grows.
    change ([&] { numSourceChannels = count; });
    owner.numSourceChannelsChanged();
}

void MatrixData::setNumDestinationChannels (int count)
{
    count = std::clamp (count, 1, maxNumChannels);

    if (count != numDestinationChannels)
        change ([&] { numDestinationChannels = count; });

    // Called even if the count stayed the same, unlike numSourceChannelsChanged().
    owner.numDestinationChannelsChanged();
}

//==============================================================================
bool MatrixData::isInRange (int source, int destination) const noexcept
{
    return source >= 0 && source < numSourceChannels && destination >= 0 && destination < numDestinationChannels;
}

// Counts are at least 1, so passing 0 as the destination tests the source alone. A stored
// destination of 5 reads as -1 with 2 destination channels, and as 5 once there are 6.
int MatrixData::lookUp (const Routes& routes, int source) const noexcept
{
    const auto destination = isInRange (source, 0) ? routes[(size_t) source].load() : -1;
    return destination < numDestinationChannels ? destination : -1;
}

int MatrixData::countConnected (const Routes& routes) const noexcept
{
    return (int) std::count_if (routes.begin(), routes.begin() + numSourceChannels, [] (const auto& route) { return route >= 0; });
}

void MatrixData::connect (Routes& routes, int source, int destination)
{
    change (
        [&]
        {
            routes[(size_t) source] = destination;

            // A third connection replaces those of the same parity, so one even and one odd source
            // remain. With 0 and 1 connected, adding 2 drops 0 and keeps 1.
            if (allowedConnections == stereoPair && countConnected (routes) > stereoPair)
                for (int other = source % 2; other < maxNumChannels; other += 2)
                    if (other != source)
                        routes[(size_t) other] = -1;
        });
}

bool MatrixData::disconnect (Routes& routes, int source, int destination)
{
    if (! isInRange (source, destination))
        return false;

    change (
        [&]
        {
            routes[(size_t) source] = -1;

            // Fills the gap with the default route of the same parity. Removing source 2 from the
            // pair 1 and 2 connects 0 to 0; removing 0 from the default pair puts it straight
            // back.
            if (allowedConnections == stereoPair && countConnected (routes) < stereoPair)
                routes[(size_t) source % 2] = source % 2;
        });

    return true;
}

bool MatrixData::addConnection (int source, int destination)
{
    // For these two outputs only the source is range-checked, so the route can be stored before
    // the destination count covers it.
    const auto isMainOutput = (destination == 0 || destination == 1) && owner.feedsMainOutput();

    if (! isInRange (source, isMainOutput ? 0 : destination))
        return false;

    connect (connections, source, destination);
    return true;
}

bool MatrixData::addSendConnection (int source, int destination)
{
    if (! isInRange (source, destination))
        return false;

    connect (sends, source, destination);
    return true;
}

bool MatrixData::removeConnection (int source, int destination) { return disconnect (connections, source, destination); }
bool MatrixData::removeSendConnection (int source, int destination) { return disconnect (sends, source, destination); }

// Takes no lock itself: callers run it inside change() or during construction.
void MatrixData::clearRoutes() noexcept
{
    std::fill (connections.begin(), connections.end(), -1);
    std::fill (sends.begin(), sends.end(), -1);
}

void MatrixData::setDefaultRoutes() noexcept
{
    clearRoutes();
    connections[0] = 0;
    connections[1] = 1;
}

void MatrixData::resetToDefault()
{
    std::fill (sourcePeaks.begin(), sourcePeaks.end(), 0.0f);
    std::fill (destinationPeaks.begin(), destinationPeaks.end(), 0.0f);
    change ([this] { setDefaultRoutes(); });
}

void MatrixData::clearAllConnections()
{
    change ([this] { clearRoutes(); });
}

void MatrixData::applyPreset (Preset preset)
{
    const auto destinationOf = [preset] (int source)
    {
        switch (preset)
        {
            case Preset::AllChannels: return source;
            case Preset::FirstStereo: return source / 2 == 0 ? source : -1;
            case Preset::SecondStereo: return source / 2 == 1 ? source : -1;
            case Preset::ThirdStereo: return source / 2 == 2 ? source : -1;
            case Preset::AllChannelsToStereo: return source % 2;
        }

        return -1;
    };

    // This also drops the sends. The -1 that destinationOf gives for unused sources is refused by
    // addConnection(), so those stay unconnected.
    clearAllConnections();

    for (int source = 0; source < numSourceChannels; ++source)
        addConnection (source, destinationOf (source));
}

void MatrixData::setTargetProcessor (Processor* processor) { targetProcessor = processor; }
Processor* MatrixData::getTargetProcessor() const noexcept { return targetProcessor.get(); }

//==============================================================================
void MatrixData::registerMeters (std::span<const int> channels, bool add)
{
    const std::scoped_lock guard (writeLock);

    // Counted per channel, as several meters may show the same one: after two registrations, one
    // removal still leaves it measured.
    for (const auto channel : channels)
        if (juce::isPositiveAndBelow (channel, maxNumChannels))
            meterCounts[(size_t) channel] = std::max (0, meterCounts[(size_t) channel] + (add ? 1 : -1));

    meteringActive = std::any_of (meterCounts.begin(), meterCounts.end(), [] (const auto& count) { return count > 0; });
}

bool MatrixData::isMetered (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, maxNumChannels) && meterCounts[(size_t) channel] > 0;
}

void MatrixData::setPeakCoefficients (float attack, float release) noexcept
{
    attackCoefficient = attack;
    releaseCoefficient = release;
}

void MatrixData::setGainValues (std::span<const float> peaks, bool isSource) noexcept
{
    auto& levels = isSource ? sourcePeaks : destinationPeaks;
    const auto count = std::min (peaks.size(), (size_t) (isSource ? numSourceChannels : numDestinationChannels));
    const float attack = attackCoefficient, release = releaseCoefficient;

    for (size_t i = 0; i < count; ++i)
    {
        auto level = peaks[i];

        // With both coefficients at 1 the peak is stored as it is. Otherwise, a release of 0.97
        // takes a level of 1.0 to 0.97 after one silent block.
        if (attack != 1.0f || release != 1.0f)
        {
            const float old = levels[i];
            level = level > old ? std::lerp (old, level, attack) : std::lerp (level, old, release);
            // Ends the decay at exactly zero.
            level = isBlockSilent ({ &level, 1 }) ? 0.0f : level;
        }

        levels[i].store (level, std::memory_order_relaxed);
    }
}

std::array<float, MatrixData::maxNumChannels> MatrixData::measure (const juce::AudioSampleBuffer& buffer, int numSamples) const noexcept
{
    std::array<float, maxNumChannels> peaks {};

    // The buffer may have more channels than the matrix; isMetered() rejects the surplus before
    // the array is indexed. Unmetered channels report 0.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        if (isMetered (channel))
            peaks[(size_t) channel] = buffer.getMagnitude (channel, 0, numSamples);

    return peaks;
}

void MatrixData::setGainValuesFromBuffers (const juce::AudioSampleBuffer& source, const juce::AudioSampleBuffer& destination,
                                           bool measureDestination) noexcept
{
    if (! meteringActive)
        return;

    const auto numSamples = std::min (source.getNumSamples(), destination.getNumSamples());
    const auto peaks = measure (source, numSamples);

    setGainValues (peaks, true);
    // Without a measurement of its own, each destination channel takes the peak of the source
    // channel with the same index.
    setGainValues (measureDestination ? measure (destination, numSamples) : peaks, false);
}

float MatrixData::getGainValue (int channel, bool isSource) const noexcept
{
    if (! (isSource ? isInRange (channel, 0) : isInRange (0, channel)))
        return 0.0f;

    return (isSource ? sourcePeaks : destinationPeaks)[(size_t) channel];
}

//==============================================================================
juce::ValueTree MatrixData::exportAsValueTree() const
{
    juce::ValueTree tree ("RoutingMatrix", { { "NumSourceChannels", getNumSourceChannels() } });

    for (int i = 0; i < numSourceChannels; ++i)
    {
        tree.setProperty ("Channel" + juce::String (i), connections[(size_t) i].load(), nullptr);
        tree.setProperty ("Send" + juce::String (i), sends[(size_t) i].load(), nullptr);
    }

    return tree;
}

void MatrixData::restoreFromValueTree (const juce::ValueTree& tree)
{
    if (! tree.hasType ("RoutingMatrix"))
        return;

    // Must come first, because read() treats sources beyond the current count as unconnected.
    setNumSourceChannels (tree.getProperty ("NumSourceChannels", 2));

    const auto read = [&] (const char* prefix, int source)
    {
        const int destination = source < numSourceChannels ? (int) tree.getProperty (prefix + juce::String (source), -1) : -1;
        // Checked against the maximum, not the current destination count, so a route to a channel
        // that isn't available yet survives the restore.
        return juce::isPositiveAndBelow (destination, maxNumChannels) ? destination : -1;
    };

    // The tree is read into plain arrays first, so the lock is held only for the copy.
    std::array<int, maxNumChannels> storedConnections, storedSends;

    for (int i = 0; i < maxNumChannels; ++i)
    {
        storedConnections[(size_t) i] = read ("Channel", i);
        storedSends[(size_t) i] = read ("Send", i);
    }

    change (
        [&]
        {
            std::copy (storedConnections.begin(), storedConnections.end(), connections.begin());
            std::copy (storedSends.begin(), storedSends.end(), sends.begin());
        });
}
} // namespace vexa
