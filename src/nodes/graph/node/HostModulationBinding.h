#pragma once

#include "core/processors/HostModulationProvider.h"
#include "core/processors/Processor.h"
#include "nodes/runtime/HostModulationSource.h"

namespace vexa
{
class ModulatorSynth;
}

namespace nodalis
{
class DspNetwork;

namespace core
{
class vexa_mod_base;
class pitch_mod;
}

/** Hands a modulation reader the values of the module that serves it, and the changes of the module's block length.
    The reader owns it; it leaves the module's listeners as it goes.
*/
class HostModulationBinding final : public HostModulationSource, private vexa::HostModulationProvider::Listener
{
public:
    HostModulationBinding (vexa::HostModulationProvider&, core::vexa_mod_base& reader);
    ~HostModulationBinding() override;

    /** Gives the reader of a network's node the module of that kind: the one that runs the network for its own chains,
        the first in the module tree for global modulators. A reader without one reads 0, and says why when prepared.
        For the thread that builds the network.
    */
    static void bind (DspNetwork&, core::vexa_mod_base& reader, vexa::HostModulationProvider::Kind);

    bool isAlive() const override { return provider != nullptr; }
    int getBlockSize() const override;
    double getSampleRate() const override;
    double getValue (int sourceIndex, int position, int noteNumber) const override;
    bool hasSource (int sourceIndex) const override;

private:
    void hostBlockLengthChanged (int numSamples) noexcept override;
    void hostSourcesMoved (std::span<const int> newIndexOf) noexcept override;

    const juce::WeakReference<vexa::HostModulationProvider> provider;
    core::vexa_mod_base& reader;
};

/** Hands a pitch reader the pitch factors of the sound generator that runs its network or holds the module that does.
    A generator that also serves its own chains tells the reader of its block length too.
*/
class PitchModulationBinding final : public HostModulationSource, private vexa::HostModulationProvider::Listener
{
public:
    PitchModulationBinding (vexa::ModulatorSynth&, core::vexa_mod_base& reader);
    ~PitchModulationBinding() override;

    /** Gives the reader the network owner when that is a sound generator, else the nearest one above the owner. Within
        the master container, whose voices have no pitch chain of their own, the reader gets none and says so when
        prepared. For the thread that builds the network.
    */
    static void bind (DspNetwork&, core::pitch_mod& reader);

    bool isAlive() const override { return synth != nullptr; }
    int getBlockSize() const override;
    double getSampleRate() const override;

    /** The generator's pitch factor at a sample of its current block; its constant outside the block. */
    double getValue (int sourceIndex, int position, int noteNumber) const override;

private:
    void hostBlockLengthChanged (int numSamples) noexcept override;

    const juce::WeakReference<vexa::Processor> synth;
    const juce::WeakReference<vexa::HostModulationProvider> blockLengths;
    core::vexa_mod_base& reader;
};
} // namespace nodalis
