#pragma once

namespace nodalis
{
/** Where a node that reads its host's modulation takes the values: the chains of the sound generator that runs the
    network, or the modulators of a global modulator container. The module's side of it is bound to a reader when the
    node is initialised in its network; a compiled network has none.

    Audio thread, within the block in which the host computed its values. The binding clears a reader's source before
    the source goes.
*/
class HostModulationSource
{
public:
    virtual ~HostModulationSource() = default;

    /** False once the module has gone: the reader then reads 0. */
    virtual bool isAlive() const = 0;

    /** Of the host's blocks, through which the readers walk. */
    virtual int getBlockSize() const = 0;
    virtual double getSampleRate() const = 0;

    /** The value of a chain or modulator, by its index, at a sample of the current host block; at -1 the value at the start
        of the voice that plays the note.
    */
    virtual double getValue (int sourceIndex, int position, int noteNumber) const = 0;

    /** Whether the host has a chain or modulator of that index to read. */
    virtual bool hasSource (int /*sourceIndex*/) const { return true; }
};
} // namespace nodalis
