#pragma once

#include "base/async/LambdaBroadcaster.h"
#include "base/tempo/TempoListener.h"
#include "core/processors/RoutableProcessor.h"
#include "core/processors/data/ProcessorWithExternalData.h"
#include "core/processors/effects/HotswappableProcessor.h"
#include "modules/hardcoded/HostedNetwork.h"

namespace vexa
{
/** What the modules that run a compiled network share: they choose it by id, show its parameters as attributes, own its data
    objects, and save all that. Modules derive from it through HardcodedModule.

    A network is built and prepared while the old one plays. The audio thread is kept out only while the pointer changes.
*/
class HardcodedSwappableEffect : public HotswappableProcessor, public ProcessorWithDynamicExternalData, public NonRealtimeProcessor
{
public:
    /** Passed on to the network, and to each one that takes its place. */
    void nonRealtimeModeChanged (bool isNonRealtime) override;

    /** An id that the factory can't make leaves the module without a network, and its id empty. */
    bool setEffect (const juce::String& id, bool synchronously = false) override;

    /** Exchanges the networks, with their values and data. Both modules must be monophonic, or both polyphonic. */
    bool swap (HotswappableProcessor* other) override;

    juce::StringArray getModuleList() const override;
    Processor* getCurrentEffect() override { return &processor; }
    juce::String getCurrentEffectId() const override;
    juce::var getParameterProperties() const override;

    /** None for filters: their objects only feed the network's own displays. */
    int getNumDataObjects (DataType) const override;

    /** Why the network refused to be prepared, if it did. */
    nodalis::Error getNetworkError() const;

    /** Calls the function with the network's node as the factory made it, for a caller that knows its class, or not at
        all where there is no network. No other network takes its place meanwhile. */
    template <typename Function>
    void withNetworkObject (Function&& function) const
    {
        const std::scoped_lock guard (editLock);

        if (network != nullptr)
            function (network->getObject());
    }

    /** Sends the new id, whether the number of data objects has changed, and whether there are parameters. Asynchronous. */
    LambdaBroadcaster<juce::String, bool, bool>& getEffectBroadcaster() noexcept { return effectBroadcaster; }

protected:
    /** A polyphonic module is one that can end its voices. */
    HardcodedSwappableEffect (Processor& owner, plyx::Types::VoiceResetter*);

    /** The audio thread's way to the network. It is null if there is none, and at the moment of an exchange: the audio
        thread doesn't wait for a writer that the system may have put to sleep, and passes that one block unprocessed. */
    class NetworkAccess
    {
    public:
        explicit NetworkAccess (const HardcodedSwappableEffect& owner) noexcept
            : guard (&owner.networkLock), network (guard ? owner.network.get() : nullptr)
        {
        }

        explicit operator bool() const noexcept { return network != nullptr; }
        HostedNetwork* operator->() const noexcept { return network; }
        HostedNetwork& operator*() const noexcept { return *network; }

    private:
        const SpinReadWriteLock::ScopedTryReadLock guard;
        HostedNetwork* const network;
    };

    /** The channels of a buffer that a matrix connects its sources to, in the order of the sources. */
    class RoutedChannels
    {
    public:
        /** Empty if the buffer lacks one of them. */
        RoutedChannels (const RoutableProcessor::MatrixData&, juce::AudioSampleBuffer&, int startSample) noexcept;

        std::span<float* const> get() const noexcept { return { pointers.data(), count }; }

    private:
        std::array<float*, RoutableProcessor::MatrixData::maxNumChannels> pointers {};
        size_t count = 0;
    };

    /** Any thread. */
    void setHardcodedAttribute (int index, float value);
    float getHardcodedAttribute (int index) const;

    /** Adds the network's state to the module's own. If the restored network is missing, gives the tree back as it came. */
    juce::ValueTree writeHardcodedData (juce::ValueTree moduleState) const;
    void restoreHardcodedData (const juce::ValueTree&);

    /** Call this after the module's own prepareToPlay(). */
    void prepareNetwork();
    void connectNetwork (bool connect);

    virtual void setParameterIds (juce::Array<juce::Identifier>) = 0;

private:
    ComplexDataUIBase* getObject (DataType, int index) override;
    void referenceShared (DataType, int index) override;

    void loadNetwork (const juce::String& id, const juce::ValueTree& parameterValues);
    std::unique_ptr<HostedNetwork> exchangeNetwork (std::unique_ptr<HostedNetwork>);
    void install (std::unique_ptr<HostedNetwork>, bool dataCountChanged);

    void writeDataObjects (juce::ValueTree&) const;
    void restoreDataObjects (const juce::ValueTree&);

    Processor& processor;
    plyx::Types::VoiceResetter* const voiceResetter;
    const std::shared_ptr<nodalis::dll::FactoryBase> factory;

    mutable std::recursive_mutex editLock; // for all but the audio thread; guards the three below
    juce::String currentId;
    juce::ValueTree stateOfMissingNetwork;
    std::unique_ptr<HostedNetwork> network; // replaced under the write lock too, so either lock is enough to use it
    mutable SpinReadWriteLock networkLock;
    std::atomic<bool> nonRealtime { false };

    LambdaBroadcaster<juce::String, bool, bool> effectBroadcaster;
};

/** Joins a family of modules, such as MasterEffectProcessor, with the hosting of a network. */
template <typename Family>
class HardcodedModule : public Family, public HardcodedSwappableEffect
{
public:
    float getAttribute (int index) const override { return getHardcodedAttribute (index); }
    void setInternalAttribute (int index, float value) override { setHardcodedAttribute (index, value); }
    void connectToRuntimeTargets (bool connect) override { connectNetwork (connect); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        Family::prepareToPlay (sampleRate, samplesPerBlock);
        prepareNetwork();
    }

    juce::ValueTree exportAsValueTree() const override { return writeHardcodedData (Family::exportAsValueTree()); }

    void restoreFromValueTree (const juce::ValueTree& tree) override
    {
        Family::restoreFromValueTree (tree);
        restoreHardcodedData (tree);
    }

protected:
    template <typename... Arguments>
    explicit HardcodedModule (plyx::Types::VoiceResetter* resetter, Arguments&&... arguments)
        : Family (std::forward<Arguments> (arguments)...), HardcodedSwappableEffect (*this, resetter)
    {
    }

private:
    void setParameterIds (juce::Array<juce::Identifier> ids) override
    {
        this->clearParameterIds();
        this->parameterIds = std::move (ids);
        this->updateParameterSlots();
    }
};
} // namespace vexa
