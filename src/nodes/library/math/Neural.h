#pragma once

#include "dsp/neural/NeuralNetwork.h"
#include "nodes/runtime/VexaDspBase.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::math
{
/** Runs a model of a neural network on every sample, with a model instance of its own for each channel of each voice.

    It takes its network as a runtime target: only the source whose id it wants, set by setWantedSource(). A new source
    prepares it again. Without a network, or with one of another number of instances than it needs (a network marked as
    one model for all channels, on more than one channel), the audio passes unchanged.
*/
template <int NumVoices>
class neural : public VexaDspBase, polyphonic_base, flags_base
{
public:
    static constexpr int neuralType = 3;

    neural();
    ~neural();

    /** The hash of the network that it may connect to; -1 for none. */
    void setWantedSource (int hash) noexcept { wantedHash = hash; }

    /** Offers a network, or takes it away. */
    void connectToRuntimeTarget (bool connect, const vexa::runtime_target::connection&);

    /** Nothing unless every count is positive. With a network, takes a fresh instance with the models it needs. */
    void prepare (const PrepareSpecs&);
    void reset() noexcept;
    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

    const vexa::runtime_target::connection& getConnection() const noexcept { return connected; }
    vexa::NeuralNetwork* getInstance() const noexcept { return instance.get(); }

    /** How many models it needs: one a channel (and voice), or one (a voice) if the network shares one. */
    int getNumModelsNeeded() const noexcept;

private:
    bool isReady (int numChannels) const noexcept;

    vexa::runtime_target::connection connected;
    int wantedHash = -1;
    PrepareSpecs lastSpecs;
    vexa::NeuralNetwork::Ptr instance;
    PolyData<int, NumVoices> firstModel;
};

extern template class neural<1>;
extern template class neural<numPolyphonicVoices>;
} // namespace nodalis::math
