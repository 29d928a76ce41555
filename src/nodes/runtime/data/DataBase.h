#pragma once

#include "nodes/runtime/VexaDspBase.h"

namespace nodalis::data
{
/** The base of a node with one data slot. The audio thread reads the view under a try of the object's read lock. */
class base : public VexaDspBase
{
public:
    void setExternalData (const plyx::ExternalData& data, int /*slotIndex*/) { externalData = data; }

protected:
    plyx::ExternalData externalData;
};
} // namespace nodalis::data
