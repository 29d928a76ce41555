#pragma once

#include "base/events/VexaEventBuffer.h"
#include "base/threads/WorkerThread.h"
#include "core/controller/ControlledObject.h"
#include "data/VariantBuffer.h"

namespace vexa
{
/** Renders events through the whole tree faster than real time, on a thread of its own, while the host hears silence.

    A derived class fills eventBuffers, calls prepareAndStart(), and calls stop() in its destructor. Stopping abandons a
    render, and live audio resumes.
*/
class AudioRendererBase : public WorkerThread, public ControlledObject
{
public:
    explicit AudioRendererBase (MainController*);

    /** Render thread. With the last call, which alone has `finished` set, channelBuffers holds the result. */
    virtual void reportProgress (bool finished, double progress) = 0;

protected:
    /** False if there is no event, the tree is not prepared, or a render is under way. The result ends at the last event. */
    bool prepareAndStart();

    /** In order of time, from one buffer to the next. */
    std::vector<VexaEventBuffer> eventBuffers;
    std::vector<VariantBuffer::Ptr> channelBuffers;

private:
    void run() final;
    bool renderOffline();
    bool renderBlocks();
    void renderSilently (int numBlocks);
    juce::MidiBuffer takeEvents (int start, int end);

    int blockSize = 0, prerollBlocks = 0, outputLength = 0, totalSamples = 0;
};
} // namespace vexa
