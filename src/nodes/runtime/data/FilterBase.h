#pragma once

#include "data/FilterDataObject.h"
#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::data
{
/** The base of a node whose response a filter graph can draw. */
class filter_base : public VexaDspBase, public vexa::FilterDataObject::Broadcaster
{
public:
    ~filter_base() override { jassert (display == nullptr); }

    /** Moves the node to that object's list of sources. Any other kind of object leaves it unbound. */
    void setExternalData (const plyx::ExternalData&, int slotIndex);

protected:
    /** The node's destructor calls this, while it can still answer the display. */
    void unbindDisplay() { setExternalData ({}, 0); }

    void setDisplaySampleRate (double);

    /** Never waits: one that meets a rebinding is dropped, since that redraws anyway. */
    void sendCoefficientUpdateMessage();

private:
    vexa::SpinReadWriteLock displayLock;
    vexa::FilterDataObject::Ptr display;
    std::atomic<double> sampleRate { -1.0 };
};
} // namespace nodalis::data
