#pragma once

#include "base/threads/SpinReadWriteLock.h"

#include <span>
#include <vector>

namespace vexa
{
/** A module whose modulation values the nodes of networks read: a scripted sound generator offers its own chains to the
    networks that it runs, and a global modulator container its modulators to every network of the tree.

    The values are those of the host's current block, read on the audio thread while the host renders it. The node graph
    binds a reader to a provider when the reader is initialised in its network, and clears the binding before either goes.
*/
class HostModulationProvider
{
public:
    /** Which readers a provider serves. */
    enum class Kind
    {
        OwnChains = 0,       ///< The readers of the networks that this module runs.
        GlobalModulators = 1 ///< The readers of every network in the module tree.
    };

    /** Told when the host's blocks change their length. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Audio thread, before the values of the new block are read. */
        virtual void hostBlockLengthChanged (int numSamples) noexcept = 0;

        /** The provider's sources changed places: the one that stood at index i stands at newIndexOf[i] now, or at -1
            when it has gone. On the thread that changed them, with the audio thread kept out.
        */
        virtual void hostSourcesMoved (std::span<const int> /*newIndexOf*/) noexcept {}
    };

    virtual ~HostModulationProvider();

    virtual Kind getHostModulationKind() const noexcept = 0;

    /** Of the blocks that the host renders, and through which readers walk. */
    virtual int getHostBlockSize() const noexcept = 0;
    virtual double getHostSampleRate() const noexcept = 0;

    /** The value of a chain or modulator, by its index, at a sample of the current block; at -1 the value that the voice
        playing the note started with. 0 for an index that the provider lacks. Audio thread.
    */
    virtual double getHostModulationValue (int sourceIndex, int position, int noteNumber) const noexcept = 0;

    /** Whether the provider has a chain or modulator of that index. */
    virtual bool hasHostModulationSource (int /*sourceIndex*/) const noexcept { return true; }

    /** Not for the audio thread. A listener removes itself before it goes. */
    void addHostModulationListener (Listener&);
    void removeHostModulationListener (Listener&);

protected:
    /** For the provider's render call: tells every listener without waiting or allocating. */
    void sendHostBlockLengthChange (int numSamples) noexcept;

    /** For a provider whose sources come and go: tells every listener where each one went. Not for the audio thread. */
    void sendHostSourcesMoved (std::span<const int> newIndexOf) noexcept;

private:
    mutable SpinReadWriteLock listenerLock;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HostModulationProvider)
};
} // namespace vexa
