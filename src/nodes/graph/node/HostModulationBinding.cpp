/*
 * Connects modulation readers in a node network to the host modules that supply their values. Each
 * static bind() looks for a module and gives the reader a new binding to it, or null when there is
 * none. While a binding lives, its getters ask the module at the moment of the call, and the
 * module's notices of block length and source order go the other way, straight to the reader. The
 * module is held by weak reference, so once it is gone the getters answer zero or false.
 */
#include "nodes/graph/node/HostModulationBinding.h"

#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/ProcessorIterator.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "nodes/graph/network/DspNetwork.h"
#include "nodes/library/core/HostModulation.h"

namespace nodalis
{
using Kind = vexa::HostModulationProvider::Kind;

HostModulationBinding::HostModulationBinding (vexa::HostModulationProvider& source, core::vexa_mod_base& r) : provider (&source), reader (r)
{
    source.addHostModulationListener (*this);
}

HostModulationBinding::~HostModulationBinding()
{
    // The module can be deleted before the reader, and then there is no listener list left to
    // leave.
    if (auto* p = provider.get())
        p->removeHostModulationListener (*this);
}

void HostModulationBinding::bind (DspNetwork& network, core::vexa_mod_base& reader, Kind kind)
{
    vexa::HostModulationProvider* found = nullptr;
    auto* owner = network.getOwner();

    if (kind == Kind::OwnChains)
    {
        // A null owner needs no test here, since casting null gives null. A module that provides
        // another kind of modulation is refused.
        if (auto* p = dynamic_cast<vexa::HostModulationProvider*> (owner); p != nullptr && p->getHostModulationKind() == kind)
            found = p;
    }
    else if (owner != nullptr)
    {
        for (auto* processor : vexa::ProcessorIterator<vexa::Processor> (owner->getMainController()->getMainSynthChain()))
            if (auto* p = dynamic_cast<vexa::HostModulationProvider*> (processor); p != nullptr && p->getHostModulationKind() == kind)
            {
                found = p;
                break;
            }
    }

    reader.setHostSource (found != nullptr ? std::make_unique<HostModulationBinding> (*found, reader) : nullptr);
}

int HostModulationBinding::getBlockSize() const
{
    auto* p = provider.get();
    return p != nullptr ? p->getHostBlockSize() : 0;
}

double HostModulationBinding::getSampleRate() const
{
    auto* p = provider.get();
    return p != nullptr ? p->getHostSampleRate() : 0.0;
}

double HostModulationBinding::getValue (int sourceIndex, int position, int noteNumber) const
{
    auto* p = provider.get();
    return p != nullptr ? p->getHostModulationValue (sourceIndex, position, noteNumber) : 0.0;
}

bool HostModulationBinding::hasSource (int sourceIndex) const
{
    auto* p = provider.get();
    return p != nullptr && p->hasHostModulationSource (sourceIndex);
}

void HostModulationBinding::hostBlockLengthChanged (int numSamples) noexcept { reader.hostBlockLengthChanged (numSamples); }

void HostModulationBinding::hostSourcesMoved (std::span<const int> newIndexOf) noexcept { reader.hostSourcesMoved (newIndexOf); }

//==============================================================================
PitchModulationBinding::PitchModulationBinding (vexa::ModulatorSynth& host, core::vexa_mod_base& r)
    : synth (&host), blockLengths (dynamic_cast<vexa::HostModulationProvider*> (&host)), reader (r)
{
    // Stays null for a generator that is no provider; pitch values still work then, without
    // notices of block length.
    if (auto* p = blockLengths.get())
        p->addHostModulationListener (*this);
}

PitchModulationBinding::~PitchModulationBinding()
{
    if (auto* p = blockLengths.get())
        p->removeHostModulationListener (*this);
}

void PitchModulationBinding::bind (DspNetwork& network, core::pitch_mod& reader)
{
    auto* owner = network.getOwner();
    auto* host = dynamic_cast<vexa::ModulatorSynth*> (owner);

    if (host == nullptr && owner != nullptr)
        host = dynamic_cast<vexa::ModulatorSynth*> (vexa::ProcessorHelpers::findParentProcessor (owner, true));

    // Tested after the search, as a container can turn up as the owner or as its parent. The
    // reader is told separately, because a null source alone looks the same as finding no
    // generator.
    if (dynamic_cast<vexa::ModulatorSynthChain*> (host) != nullptr)
    {
        reader.hostIsContainer();
        host = nullptr;
    }

    reader.setHostSource (host != nullptr ? std::make_unique<PitchModulationBinding> (*host, reader) : nullptr);
}

int PitchModulationBinding::getBlockSize() const
{
    auto* s = synth.get();
    return s != nullptr ? s->getLargestBlockSize() : 0;
}

double PitchModulationBinding::getSampleRate() const
{
    auto* s = synth.get();
    return s != nullptr ? s->getSampleRate() : 0.0;
}

double PitchModulationBinding::getValue (int, int position, int) const
{
    // The reference is typed as Processor, but the constructor takes only a ModulatorSynth, which
    // is what makes this static cast valid.
    auto* s = static_cast<const vexa::ModulatorSynth*> (synth.get());
    return s != nullptr ? s->getPitchValueAt (position) : 0.0;
}

void PitchModulationBinding::hostBlockLengthChanged (int numSamples) noexcept { reader.hostBlockLengthChanged (numSamples); }
} // namespace nodalis
