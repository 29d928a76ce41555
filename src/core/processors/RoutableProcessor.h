#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/threads/SpinLock.h"
#include "core/processors/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>

namespace vexa
{
/** Mixed into what maps channels: a sound generator onto its parent's, a master effect onto those it processes. */
class RoutableProcessor
{
public:
    /** Where each source channel goes, and what level it has. Any thread may read it without waiting. */
    class MatrixData : public RestorableObject, public SafeChangeBroadcaster
    {
    public:
        static constexpr int maxNumChannels = 16;

        /** With this many allowed connections the matrix always keeps a left and a right channel. */
        static constexpr int stereoPair = 2;

        enum class Preset
        {
            AllChannels = 10000,
            FirstStereo = 10001,
            SecondStereo = 10002,
            ThirdStereo = 10003,
            AllChannelsToStereo = 10004
        };

        explicit MatrixData (RoutableProcessor& owner);

        int getNumSourceChannels() const noexcept { return numSourceChannels; }
        int getNumDestinationChannels() const noexcept { return numDestinationChannels; }

        /** Both counts are kept within 1 and maxNumChannels. */
        void setNumSourceChannels (int);
        void setNumDestinationChannels (int);

        int getNumAllowedConnections() const noexcept { return allowedConnections; }
        void setNumAllowedConnections (int count) noexcept { allowedConnections = count; }

        /** Whether a script may change the number of source channels. */
        bool isResizingAllowed() const noexcept { return resizingAllowed; }
        void setAllowResizing (bool shouldAllow) noexcept { resizingAllowed = shouldAllow; }

        /** These return false, and change nothing, for a channel out of range. */
        bool addConnection (int source, int destination);
        bool removeConnection (int source, int destination);
        bool addSendConnection (int source, int destination);
        bool removeSendConnection (int source, int destination);

        /** -1 for a source that goes nowhere. */
        int getConnectionForSourceChannel (int source) const noexcept { return lookUp (connections, source); }
        int getSendForSourceChannel (int source) const noexcept { return lookUp (sends, source); }

        void resetToDefault();
        void clearAllConnections();
        void applyPreset (Preset);

        /** The module whose channels these are. */
        void setTargetProcessor (Processor*);
        Processor* getTargetProcessor() const noexcept;

        //==============================================================================
        /** Levels are measured only for the channels that a meter shows. */
        void registerMeters (std::span<const int> channels, bool add);
        bool isMetered (int channel) const noexcept;
        bool isMeteringActive() const noexcept { return meteringActive; }

        /** The share of a new peak when the level rises, and of the old one when it falls. */
        void setPeakCoefficients (float attack, float release) noexcept;
        float getAttackCoefficient() const noexcept { return attackCoefficient; }
        float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

        void setGainValues (std::span<const float> peaks, bool isSource) noexcept;
        void setGainValuesFromBuffers (const juce::AudioSampleBuffer& source, const juce::AudioSampleBuffer& destination,
                                       bool measureDestination) noexcept;
        float getGainValue (int channel, bool isSource) const noexcept;

        juce::ValueTree exportAsValueTree() const override;
        void restoreFromValueTree (const juce::ValueTree&) override;

    private:
        using Routes = std::array<std::atomic<int>, maxNumChannels>;
        using Peaks = std::array<std::atomic<float>, maxNumChannels>;

        /** Makes a change that other writers can't interleave with, and then tells the owner and the listeners. */
        template <typename Function>
        void change (Function&&);

        bool isInRange (int source, int destination) const noexcept;
        int lookUp (const Routes&, int source) const noexcept;
        int countConnected (const Routes&) const noexcept;
        void connect (Routes&, int source, int destination);
        bool disconnect (Routes&, int source, int destination);
        void clearRoutes() noexcept;
        void setDefaultRoutes() noexcept;
        void updateOwnerChannels() noexcept;
        std::array<float, maxNumChannels> measure (const juce::AudioSampleBuffer&, int numSamples) const noexcept;

        RoutableProcessor& owner;
        juce::WeakReference<Processor> targetProcessor;

        SpinLock writeLock;
        Routes connections, sends;
        std::atomic<int> numSourceChannels { 2 }, numDestinationChannels { 2 }, allowedConnections { maxNumChannels };
        std::atomic<bool> resizingAllowed { false }, meteringActive { false };

        std::array<std::atomic<int>, maxNumChannels> meterCounts {};
        Peaks sourcePeaks {}, destinationPeaks {};
        std::atomic<float> attackCoefficient { 1.0f }, releaseCoefficient { 0.97f };

        JUCE_DECLARE_WEAK_REFERENCEABLE (MatrixData)
    };

    RoutableProcessor() : matrix (*this) {}
    virtual ~RoutableProcessor() = default;

    MatrixData& getMatrix() noexcept { return matrix; }
    const MatrixData& getMatrix() const noexcept { return matrix; }

    /** The two connected source channels and where they go; -1 where there is none. */
    int getLeftSourceChannel() const noexcept { return leftSourceChannel; }
    int getRightSourceChannel() const noexcept { return rightSourceChannel; }
    int getLeftDestinationChannel() const noexcept { return leftTargetChannel; }
    int getRightDestinationChannel() const noexcept { return rightTargetChannel; }

    virtual void numSourceChannelsChanged() {}
    virtual void numDestinationChannelsChanged() {}
    virtual void connectionChanged() {}

    /** The root of the tree may always be connected to the first two outputs, whatever the host has offered so far. */
    virtual bool feedsMainOutput() const { return false; }

private:
    std::atomic<int> leftSourceChannel { -1 }, rightSourceChannel { -1 }, leftTargetChannel { -1 }, rightTargetChannel { -1 };
    MatrixData matrix;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RoutableProcessor)
};
} // namespace vexa
