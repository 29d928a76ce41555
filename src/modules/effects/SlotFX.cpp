/*
 * Runs one exchangeable effect inside a slot and passes rendering, events and voice calls on to
 * it. A new effect is created, prepared and given its parent first, then swapped in under the lock
 * together with the flags that describe it, and the old one is handed off for later deletion. From
 * the end of construction the slot holds an effect object at all times: clearing it installs an
 * empty one. Audio and events reach the effect only while the slot is neither clear nor
 * soft-bypassed.
 */
#include "modules/effects/SlotFX.h"

#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/processors/ScopedTreeLock.h"
#include "core/processors/registry/FactoryTypes.h"
#include "modules/effects/EmptyFX.h"

namespace vexa
{
namespace
{
// The list of names and the creation of an effect both use a factory made here, so they work under
// the same constraint.
EffectProcessorChainFactoryType makeFactory (Processor* owner)
{
    EffectProcessorChainFactoryType factory (128, owner);
    factory.setConstrainer (std::make_shared<SlotFX::Constrainer>());
    return factory;
}
} // namespace

bool SlotFX::Constrainer::allowType (const juce::Identifier& type) const
{
    // This names what is refused, so any other type the factory knows is admitted; a new effect
    // that can't work in a slot has to be added here.
    for (const auto* refused :
         { "PolyphonicFilter", "PolyshapeFX", "HarmonicFilter", "HarmonicFilterMono", "StereoFX", "RouteFX", "SlotFX" })
        if (type == juce::StringRef (refused))
            return false;

    return true;
}

SlotFX::SlotFX (MainController* controller, const juce::String& initialId) : MasterEffectProcessor (controller, initialId)
{
    finaliseModChains();

    // The list is built once, and currentIndex is a position in it.
    for (const auto& entry : makeFactory (this).getAllowedTypes())
        effectList.add (entry.type.toString());

    clearEffect();
}

SlotFX::~SlotFX() = default;

//==============================================================================
bool SlotFX::setEffect (const juce::String& newTypeId, bool)
{
    const auto index = effectList.indexOf (newTypeId);

    // An unknown or refused type empties the slot instead of keeping the previous effect.
    if (index < 0)
    {
        clearEffect();
        return false;
    }

    // Asking for the type already in place keeps the running effect, with its settings, and makes
    // no new one.
    if (index == currentIndex)
        return true;

    const auto factory = makeFactory (this);
    auto created = factory.createProcessor (factory.getProcessorTypeIndex (newTypeId), newTypeId);
    // For a moment both pointers hold the same object. If the cast fails, created still owns it
    // and deletes it; if it succeeds, created must let go before the scope ends, or the object
    // would be deleted twice.
    std::unique_ptr<MasterEffectProcessor> effect (dynamic_cast<MasterEffectProcessor*> (created.get()));

    // An effect that could not be made leaves the slot empty, which is then not reported as holding it.
    if (effect == nullptr)
    {
        clearEffect();
        return false;
    }

    created.release();
    adopt (*effect);

    // install() takes the ownership, so a plain pointer is kept for the calls that follow once the
    // effect is in place.
    auto* added = effect.get();
    install (std::move (effect), index);
    added->addedToChain();

    // A preset being built compiles every script once all its modules exist.
    if (scriptEffect && ! getMainController()->isBuildingModules())
        added->recompile();

    return true;
}

void SlotFX::clearEffect()
{
    // An object that does nothing stands in for the missing effect, so the slot still has a child
    // to show. Index -1 makes getCurrentEffectId() answer "No Effect".
    auto empty = std::make_unique<EmptyFX> (getMainController(), "Empty");
    adopt (*empty);
    install (std::move (empty), -1);
}

bool SlotFX::swap (HotswappableProcessor* other)
{
    auto* otherSlot = dynamic_cast<SlotFX*> (other);

    if (otherSlot == nullptr)
        return false;

    // Swapping a slot with itself counts as done, without locking or sending messages.
    if (otherSlot == this)
        return true;

    {
        // Either slot may be rendering, so being on air in one of them is enough to ask for the
        // lock.
        const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::AudioLock, isOnAir() || otherSlot->isOnAir());
        std::swap (wrapped, otherSlot->wrapped);

        // exchange() stores this slot's value in the other one and returns what was there: with 3
        // here and 7 there, the other slot gets 3 and this one 7.
        currentIndex = otherSlot->currentIndex.exchange (currentIndex);
        clear = otherSlot->clear.exchange (clear);
        scriptEffect = otherSlot->scriptEffect.exchange (scriptEffect);
    }

    // The effects have changed owners but still refer to their former slot, so each is given its
    // new parent, on-air state and event buffer.
    for (auto* slot : { this, otherSlot })
    {
        slot->wrapped->setParentProcessor (slot);
        slot->wrapped->setIsOnAir (slot->isOnAir());
        slot->wrapped->setEventBuffer (slot->getEventBuffer());
        slot->wrapped->sendRebuildMessage();
        slot->sendOtherChangeMessage (0);
    }

    return true;
}

juce::String SlotFX::getCurrentEffectId() const
{
    // The index is read once, so that the range check and the lookup use the same value even if
    // the effect is exchanged in between.
    const int index = currentIndex;
    return juce::isPositiveAndBelow (index, effectList.size()) ? effectList[index] : juce::String ("No Effect");
}

void SlotFX::adopt (MasterEffectProcessor& effect)
{
    // Before the slot knows its sample rate there is nothing to prepare with; its own
    // prepareToPlay() reaches the effect later.
    if (getSampleRate() > 0.0)
        effect.prepareToPlay (getSampleRate(), getLargestBlockSize());

    effect.setParentProcessor (this);
    // The slot's id becomes a prefix: an effect "SimpleReverb" in a slot "FX1" is called
    // "FX1_SimpleReverb". restoreFromValueTree() looks for this prefix.
    effect.setId (getId() + "_" + effect.getId());
    effect.setEventBuffer (getEventBuffer());
}

void SlotFX::install (std::unique_ptr<MasterEffectProcessor> effect, int index)
{
    effect->setIsOnAir (isOnAir());
    // Both answers are worked out before the lock is taken, while the pointer still refers to the
    // new effect.
    const auto isEmpty = dynamic_cast<EmptyFX*> (effect.get()) != nullptr;
    const auto isScripted = effect->hasScript();

    {
        // The flags change with the effect, so that no block sees the new effect as the old one's flags describe it.
        const ScopedTreeLock lock (*this);
        std::swap (wrapped, effect);
        currentIndex = index;
        clear = isEmpty;
        scriptEffect = isScripted;
    }

    // After the swap this pointer holds the previous effect, which is null only for the first
    // installation, from the constructor.
    if (effect != nullptr)
        getMainController()->getGlobalAsyncModuleHandler().removeAsync (std::move (effect));

    sendRebuildMessage();
}

//==============================================================================
void SlotFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The lock also covers the wrapped effect, so that no block runs through it while it is being
    // prepared.
    const LockHelpers::ScopedTypeLock lock (getMainController(), LockHelpers::Type::AudioLock, isOnAir());
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    if (wrapped != nullptr)
        wrapped->prepareToPlay (sampleRate, samplesPerBlock);
}

void SlotFX::setEventBuffer (VexaEventBuffer* events)
{
    MasterEffectProcessor::setEventBuffer (events);

    if (wrapped != nullptr)
        wrapped->setEventBuffer (events);
}

MasterEffectProcessor* SlotFX::getActiveEffect() const noexcept
{
    // Null tells the callers to do nothing, which leaves the audio as it came in.
    return ! clear && wrapped != nullptr && ! wrapped->isSoftBypassed() ? wrapped.get() : nullptr;
}

void SlotFX::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    auto* effect = getActiveEffect();

    if (effect == nullptr)
        return;

    const auto numSamples = buffer.getNumSamples();
    // The effect's modulation chains are rendered for the whole block before its audio, which may
    // draw on them.
    effect->renderAllChains (buffer, 0, numSamples);

    const auto left = getLeftSourceChannel(), right = getRightSourceChannel();

    // Channels 0 and 1 add up to 1 and take the direct path with the whole buffer. Sources 2 and 3
    // add up to 5, so the effect gets a buffer of just those two.
    if (buffer.getNumChannels() > 2 && left + right != 1)
    {
        // A source outside the buffer, such as channel 4 of 4, leaves the audio untouched.
        if (! juce::isPositiveAndBelow (left, buffer.getNumChannels()) || ! juce::isPositiveAndBelow (right, buffer.getNumChannels()))
            return;

        float* pointers[] { buffer.getWritePointer (left), buffer.getWritePointer (right) };
        // This buffer refers to the selected channels without copying them, so the effect writes
        // straight into the slot's buffer.
        juce::AudioSampleBuffer pair (pointers, 2, numSamples);
        effect->renderWholeBuffer (pair);
    }
    else
    {
        effect->renderWholeBuffer (buffer);
    }
}

void SlotFX::handleVexaEvent (const VexaEvent& event)
{
    if (auto* effect = getActiveEffect())
        effect->handleVexaEvent (event);
}

void SlotFX::startMonophonicVoice()
{
    if (auto* effect = getActiveEffect())
        effect->startMonophonicVoice();
}

void SlotFX::stopMonophonicVoice()
{
    if (auto* effect = getActiveEffect())
        effect->stopMonophonicVoice();
}

void SlotFX::resetMonophonicVoice()
{
    if (auto* effect = getActiveEffect())
        effect->resetMonophonicVoice();
}

void SlotFX::voicesKilled()
{
    // Goes to the wrapped effect directly, so a soft-bypassed one is told as well.
    if (wrapped != nullptr)
        wrapped->voicesKilled();
}

bool SlotFX::hasTail() const { return wrapped != nullptr && wrapped->hasTail(); }
bool SlotFX::isFadeOutPending() const { return wrapped != nullptr && wrapped->isFadeOutPending(); }

void SlotFX::updateSoftBypass()
{
    if (wrapped != nullptr)
        wrapped->updateSoftBypass();
}

void SlotFX::setSoftBypass (bool shouldBeBypassed, bool useRamp)
{
    // The bypass state is kept by the wrapped effect, not by the slot, and the empty effect is
    // never bypassed.
    if (wrapped != nullptr && dynamic_cast<EmptyFX*> (wrapped.get()) == nullptr)
        wrapped->setSoftBypass (shouldBeBypassed, useRamp);
}

void SlotFX::restoreFromValueTree (const juce::ValueTree& tree)
{
    MasterEffectProcessor::restoreFromValueTree (tree);

    // A missing entry yields an invalid tree rather than an error, so validity is tested only
    // once, after the effect has been set.
    const auto child = tree.getChildWithName ("ChildProcessors").getChild (0);

    // A slot saved clear holds the empty effect, which is listed: it comes back clear, with that effect's index.
    setEffect (child["Type"].toString(), true);

    if (! child.isValid() || wrapped == nullptr)
        return;

    // The effect keeps the name it was saved under, which for the empty effect of a cleared slot is not the one that its
    // type gives: the state is then saved again as it was loaded, and scripts find the effect by the same name.
    if (const auto savedId = child["ID"].toString();
        savedId.startsWith (getId() + "_") && wrapped->getType().toString() == child["Type"].toString())
        wrapped->setId (savedId);

    // The settings come last, when the effect of the saved type has been installed and named.
    wrapped->restoreFromValueTree (child);
}
} // namespace vexa
