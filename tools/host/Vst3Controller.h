#pragma once

#include "host/Vst3Module.h"

namespace Steinberg::Vst
{
class IComponentHandler;
class IEditController;
} // namespace Steinberg::Vst

namespace host
{
/** The edit controller of an instance, made from the binary's factory, connected to the instance's component both ways
    and given the host's component handler, as a workstation does. It must go before the instance. */
class Vst3Controller
{
public:
    Vst3Controller (Vst3Module&, Vst3Module::Instance&, Steinberg::Vst::IComponentHandler&);
    ~Vst3Controller();

    /** Loads a preset as a workstation does: hands the bytes to the component's setState, then the same bytes to the
        controller's setComponentState, on the calling thread. True if the component took them. */
    bool loadPreset (const juce::MemoryBlock&);

    /** The second half of that: the bytes to the controller's setComponentState, which tells it the restored values. */
    void setComponentState (const juce::MemoryBlock&);

    Steinberg::Vst::IEditController& get() const noexcept { return *controller; }

private:
    Vst3Module::Instance& instance;
    Steinberg::Vst::IEditController* controller = nullptr;
    bool connected = false;
};
} // namespace host
