#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::cable
{
/** What a send node writes and its receive nodes read: a ring of one block for each channel, or a frame while the
    network runs a frame at a time. It keeps what was written last, so a receive that runs before its send hears the
    send's block before.

    prepare() and the connections are for the thread that edits the network; writing and reading for the audio thread.
*/
class dynamic
{
public:
    static constexpr int maxNumChannels = ProcessDataDyn::maxNumChannels;

    /** Something that reads a cable, and is told when the cable goes. */
    struct Reader
    {
        virtual ~Reader() = default;
        virtual void cableHasGone (dynamic&) = 0;
    };

    dynamic() = default;
    ~dynamic();

    /** Sizes the ring for the specs, and empties it. Block size 1 is the frame mode, with no ring. */
    void prepare (const PrepareSpecs&);
    void clear() noexcept;

    const PrepareSpecs& getSpecs() const noexcept { return specs; }
    int getNumChannels() const noexcept { return numChannels; }
    bool isFrameMode() const noexcept { return specs.blockSize == 1; }

    /** A cable reads while it has somewhere to read from. */
    bool isActive() const noexcept { return isFrameMode() || ringLength > 0; }

    void write (const ProcessDataDyn&) noexcept;
    void writeFrame (Frame) noexcept;

    /** Adds what was written last, times the gain. Channels that the cable lacks are left alone. */
    void addTo (const ProcessDataDyn&, float gain) const noexcept;
    void addFrameTo (Frame, float gain) const noexcept;

    void addReader (Reader&);
    void removeReader (Reader&);

private:
    PrepareSpecs specs;
    int numChannels = 0, ringLength = 0, writePosition = 0;
    std::vector<float> ring;
    std::array<float, maxNumChannels> frame {};
    std::vector<Reader*> readers;

    JUCE_DECLARE_NON_COPYABLE (dynamic)
};
} // namespace nodalis::cable
