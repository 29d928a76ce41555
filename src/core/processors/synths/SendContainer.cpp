#include "core/processors/synths/SendContainer.h"

#include "core/processors/registry/Constrainers.h"

namespace vexa
{
SendContainer::SendContainer (MainController* controller, const juce::String& initialId) : ModulatorSynth (controller, initialId, 1)
{
    finaliseModChains();
    getEffectChain().getFactoryType()->setConstrainer (std::make_shared<NoMidiInputConstrainer>());
    getEffectChain().setRenderVoiceChainsInPreRender (true);
}
} // namespace vexa
