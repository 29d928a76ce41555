/*
 * Connects modulation sources to targets in two ways. One kind of target puts a source on global
 * modulator slots that it sets up in a module's chain; the other subscribes to the source's cable
 * and computes a module parameter from a base value and the connected cable values. Both build on
 * a base that reads the declaration, finds the module and the component, polls a display value for
 * repaints and supplies the callbacks of the popup. initFromJson has to run first, because the
 * other methods rely on the module, index and slots that it sets. Targets hold their matrix weakly
 * and report single connects and disconnects through it.
 */
#include "core/controller/MainController.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/effects/FilterEffect.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "core/processors/modulators/TimeVariantModulator.h"
#include "core/processors/modulators/VoiceStartModulator.h"
#include "core/processors/synths/ModulatorSynth.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/modulators/GlobalModulator.h"
#include "modules/modulators/GlobalModulatorContainer.h"
#include "scripting/broadcaster/ModulatorTargetData.h"
#include "scripting/broadcaster/ParameterTargetData.h"
#include "scripting/content/Content.h"
#include "scripting/content/ProcessorWithScriptingContent.h"
#include "scripting/content/components/ScriptComboBox.h"
#include "scripting/language/values/ScriptValues.h"

namespace vexa::ScriptingObjects
{
using Mode = ModulationMode;

namespace
{
// Gives null for a null pointer as well as for a processor that is no modulation; the value
// callback of the modulator target relies on this when it has no UI modulator.
Modulation* asModulation (Processor* p) { return dynamic_cast<Modulation*> (p); }

// The returned var takes the new object over and counts its references, so nobody has to delete
// it.
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new PlainObject();

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return object;
}

// Describes a linear range for an intensity slider. Callers add "Value" afterwards and may replace
// "MinValue", so each call must give a new object.
juce::var makeRange (double min, double max, double step)
{
    return makeObject ({ { "MinValue", min }, { "MaxValue", max }, { "StepSize", step }, { "SkewFactor", 1.0 }, { "defaultValue", 0 } });
}
} // namespace

//==============================================================================
ScriptModulationMatrix::TargetDataBase::TargetDataBase (ScriptModulationMatrix& owner)
    : SimpleTimer (owner.getController().getGlobalUIUpdater(), false), matrix (&owner)
{
}

ScriptModulationMatrix::TargetDataBase::~TargetDataBase() { startOrStop (false); }

// Polls the value, since a chain's output changes without telling this object. A repaint is
// requested only when the value differs from the one shown last.
void ScriptModulationMatrix::TargetDataBase::timerCallback()
{
    const auto value = getDisplayValue();

    if (value == lastDisplayValue)
        return;

    lastDisplayValue = value;
    repaintComponent();
}

void ScriptModulationMatrix::TargetDataBase::repaintComponent() const
{
    if (auto* c = objectAs<ScriptComponent> (component))
        c->sendRepaintMessage();
}

// Reads what both kinds of target share. The derived versions call this first, because they look
// up their chain or parameter in the module found here. An unknown "Target" leaves the module
// null, and the methods that use it test for that.
void ScriptModulationMatrix::TargetDataBase::initFromJson (const juce::var& declaration)
{
    auto* owner = matrix.get();
    id = declaration["ID"].toString();
    module = ProcessorHelpers::findProcessorWithId (owner->getController().getMainSynthChain(), declaration["Target"].toString());
    componentId = declaration["Component"].toString();

    auto* host = owner->getScriptProcessor<ProcessorWithScriptingContent>();
    auto* content = host != nullptr ? host->getScriptingContent() : nullptr;
    const auto found = content != nullptr && componentId.isNotEmpty() ? content->getComponentByName (componentId) : nullptr;
    component = found != nullptr ? juce::var (found.get()) : juce::var::undefined();

    // Without a component the range keeps the values it had, and the repaints find nothing to
    // repaint.
    if (found == nullptr)
        return;

    range.start = (double) found->getScriptObjectProperty ("min");
    range.end = (double) found->getScriptObjectProperty ("max");

    // An unset middle position is -1, and one at the minimum has no sensible skew: both leave the range linear.
    if (found->hasProperty ("middlePosition"))
    {
        const auto middle = (double) found->getScriptObjectProperty ("middlePosition");

        // Chooses the skew that puts the middle position at 0.5 of the normalised range. For 0 to
        // 100 with the middle at 25 it is log(0.5) / log(0.25) = 0.5, and 0.25 to the power of 0.5
        // is 0.5. A middle at or beyond either end would put 0, 1 or a negative number into the
        // logarithm.
        if (middle != -1.0 && middle > range.start && middle < range.end)
            range.skew = std::log (0.5) / std::log ((middle - range.start) / (range.end - range.start));
    }

    if (found->hasProperty ("stepSize"))
        range.interval = (double) found->getScriptObjectProperty ("stepSize");

    // Comes after the step size so that it wins: a combo box has whole-numbered entries whatever
    // its properties say.
    if (dynamic_cast<ScriptComboBox*> (found.get()) != nullptr)
        range.interval = 1.0;
}

// Builds the data that a component uses to show and edit its connections. The callbacks capture
// weak references, since the component can keep this data after the target or the matrix is gone.
ScriptModulationMatrix::PopupData::Ptr ScriptModulationMatrix::TargetDataBase::getModulationData()
{
    PopupData::Ptr data = new PopupData();
    auto* owner = matrix.get();
    data->targetId = id;

    // The ids keep the order of the matrix's source list, because the callbacks get a source back
    // as an index into that list.
    for (const auto& source : owner->getSources())
        data->sourceIds.add (source.id);

    const juce::WeakReference<TargetDataBase> self (this);

    // Calls the method of the actual target kind, so slots and cables each answer in their own
    // way.
    data->queryFunction = [self] (int sourceIndex, bool connectedQuery)
    { return self != nullptr && self->queryFunction (sourceIndex, connectedQuery); };

    data->toggleFunction = [self] (int sourceIndex, bool shouldConnect)
    {
        auto* m = self != nullptr ? self->matrix.get() : nullptr;

        // The index is checked when the callback runs, as the source list may have changed since
        // the popup data was made. The change goes through the matrix and not directly to this
        // target.
        if (m != nullptr && juce::isPositiveAndBelow (sourceIndex, (int) m->getSources().size()))
            m->connect (m->getSources()[(size_t) sourceIndex].id, self->id, shouldConnect);
    };

    // The edit function is set only if the matrix has an edit callback at this moment, so a
    // component can tell from its absence that there is nothing to call. The callback itself is
    // fetched again on each use.
    if (owner->getEditCallback())
        data->editFunction = [weakMatrix = matrix] (const juce::String& text)
        {
            if (auto* m = weakMatrix.get())
                m->getEditCallback().callWithString (text);
        };

    return data;
}

//==============================================================================
int ScriptModulationMatrix::ModulatorTargetData::getKind (const Processor* p)
{
    // The result is the index into the slot arrays: 0 for voice start, 1 for time variant, 2 for
    // envelope. Another processor, or null, gives -1, which matches no array.
    if (dynamic_cast<const VoiceStartModulator*> (p) != nullptr)
        return 0;

    if (dynamic_cast<const TimeVariantModulator*> (p) != nullptr)
        return 1;

    return dynamic_cast<const EnvelopeModulator*> (p) != nullptr ? 2 : -1;
}

// This text is how a global modulator is told which source to connect to; without a matrix it is
// empty.
juce::String ScriptModulationMatrix::ModulatorTargetData::getConnectionText (const Processor* source) const
{
    auto* owner = matrix.get();
    return owner != nullptr ? GlobalModulator::getItemEntryFor (owner->getContainer(), source) : juce::String();
}

// Slots are found by name, so one that exists already is used again: for the id "Cutoff" and the
// suffix " VS" the first is "Cutoff VS0", then "Cutoff VS1". A slot that can't be had is left out,
// so the list may be shorter than the count.
void ScriptModulationMatrix::ModulatorTargetData::createSlots (const juce::String& suffix, const juce::Identifier& type, int kind,
                                                               int count, int chainIndex,
                                                               std::array<std::vector<juce::WeakReference<Processor>>, numKinds>& list)
{
    for (int n = 0; n < count; ++n)
        if (auto* slot = ProcessorHelpers::getOrCreateGlobalModulator (module, type, id + suffix + juce::String (n), chainIndex))
            list[(size_t) kind].emplace_back (slot);
}

void ScriptModulationMatrix::ModulatorTargetData::initFromJson (const juce::var& declaration)
{
    TargetDataBase::initFromJson (declaration);
    auto* owner = matrix.get();
    index = declaration.getProperty ("Chain", -1);
    auto* m = module.get();
    targetChain = m != nullptr ? dynamic_cast<ModulatorChain*> (m->getChildProcessor (index)) : nullptr;

    // Without a chain, or a container with the global sources, the target stays without slots:
    // connecting then fails, and the component gets no popup data.
    if (targetChain == nullptr || owner->getContainer() == nullptr)
        return;

    // The first chain of a filter is treated as a mode of its own, because it works with pairs of
    // slots: one that scales and one that adds.
    const auto isFilter = dynamic_cast<FilterEffect*> (m) != nullptr && index == 0;
    chainMode = isFilter ? frequencyMode : (int) asModulation (targetChain)->getMode();

    // The matrix's counts hold unless the declaration has its own "Slots" array. There [2, -1]
    // gives 2, 0 and 0.
    auto counts = owner->getSlotCounts();

    // A shorter list counts no slots for the kinds that it leaves out.
    if (const auto& given = declaration["Slots"]; given.isArray())
        for (int i = 0; i < numKinds; ++i)
            counts[(size_t) i] = i < given.size() ? juce::jmax (0, (int) given[i]) : 0;

    if ((bool) declaration["AddConstUIMod"])
    {
        const auto name = id + " UIMod";
        // Looks for the modulator by name first, so that running this again on the same module
        // does not add a second one. If it can't be created either, the pointer stays null, which
        // the value callback allows for.
        uiModulator = ProcessorHelpers::findProcessorWithId (m, name);

        if (uiModulator == nullptr)
            if ((uiModulator = ProcessorHelpers::createProcessorInChain (m, "Constant", index)) != nullptr)
                uiModulator->setId (name);
    }

    // The kind numbers passed here have to agree with getKind, because a source is matched to its
    // slots by that number.
    createSlots (" VS", "GlobalVoiceStartModulator", 0, counts[0], index, slots);
    createSlots (" TV", "GlobalTimeVariantModulator", 1, counts[1], index, slots);
    createSlots (" EN", "GlobalEnvelopeModulator", 2, counts[2], index, slots);

    if (isFrequencyTarget())
    {
        auto mode = ScriptModulationMatrix::getValueMode (declaration["Mode"].toString());
        // A frequency target without a readable mode starts with scaling.
        mode = mode == ValueMode::Undefined ? ValueMode::Scale : mode;
        m->setAttribute (5, 1.0f, juce::sendNotificationAsync);

        // The mode list gets the length of the slots that were really made, since forEach takes
        // its count from it.
        for (int kind = 0; kind < numKinds; ++kind)
            slotModes[(size_t) kind].assign (slots[(size_t) kind].size(), mode);

        // Each scaling slot gets an adding partner with the same number in chain 2, so the count
        // is taken from the finished slots and not from the declaration. Kind and number then
        // identify a pair, and its stored mode says which member is in use.
        createSlots (" VSAdd", "GlobalVoiceStartModulator", 0, (int) slots[0].size(), 2, addSlots);
        createSlots (" TVAdd", "GlobalTimeVariantModulator", 1, (int) slots[1].size(), 2, addSlots);
        createSlots (" ENAdd", "GlobalEnvelopeModulator", 2, (int) slots[2].size(), 2, addSlots);
    }

    // The popup data is made after the slots, because it gets its value callback only if there is
    // a UI modulator or a frequency target.
    if (auto* c = objectAs<ScriptComponent> (component))
        c->setModulationData (getModulationData());

    owner->getController().getMainSynthChain()->sendRebuildMessage();
}

// Empty if the number is past the end, the processor has been deleted or it is no global
// modulator. In a Slot, processor and global are the same object seen through two types, so
// neither is null.
std::optional<ScriptModulationMatrix::ModulatorTargetData::Slot>
ScriptModulationMatrix::ModulatorTargetData::findSlot (int kind, int number, bool isAdd) const
{
    const auto& list = (isAdd ? addSlots : slots)[(size_t) kind];

    if (! juce::isPositiveAndBelow (number, (int) list.size()))
        return {};

    auto* processor = list[(size_t) number].get();
    auto* global = dynamic_cast<GlobalModulator*> (processor);

    if (global == nullptr)
        return {};

    return Slot { processor, global, kind, number, isAdd };
}

// Visits the slots in use and stops as soon as the function returns true, which is also the
// result. A function that has to see them all therefore returns false. With a source, only the
// slots of its kind are visited, and a source of unknown kind visits none; a null source visits
// every kind.
bool ScriptModulationMatrix::ModulatorTargetData::forEach (const Processor* source, const std::function<bool (const Slot&)>& function) const
{
    const auto sourceKind = getKind (source);

    for (int kind = 0; kind < numKinds; ++kind)
    {
        if (source != nullptr && kind != sourceKind)
            continue;

        const auto count = isFrequencyTarget() ? slotModes[(size_t) kind].size() : slots[(size_t) kind].size();

        for (int n = 0; n < (int) count; ++n)
        {
            // Of a frequency pair only the member that the stored mode selects is visited: the
            // scaling one for Scale, otherwise the adding one. The idle partner is reached through
            // findSlot alone.
            const auto isAdd = isFrequencyTarget() && slotModes[(size_t) kind][(size_t) n] != ValueMode::Scale;

            if (const auto slot = findSlot (kind, n, isAdd); slot.has_value() && function (*slot))
                return true;
        }
    }

    return false;
}

// Turns the modulator's own intensity into the unit of the slider: 0.5 reads as 6 in a pitch
// chain, as 50 in a pan chain and as 0.5 elsewhere. An adding slot is brought back to the scale of
// 1, so 50 becomes 0.5.
float ScriptModulationMatrix::ModulatorTargetData::readIntensity (const Slot& slot) const
{
    auto* modulation = asModulation (slot.processor);
    const auto i = modulation->getIntensity();
    float value = 0.0f;

    switch (modulation->getMode())
    {
        case Mode::GainMode:
        case Mode::AuxMode: value = i; break;
        case Mode::PitchMode: value = 12.0f * i; break;
        case Mode::PanMode: value = 100.0f * i; break;
    }

    return slot.isAdd ? value * 0.01f : value;
}

// The exact reverse of readIntensity, and the two have to change together: 6 in a pitch chain is
// stored as 0.5, and 0.5 on an adding pan slot becomes 50 and is then stored as 0.5.
void ScriptModulationMatrix::ModulatorTargetData::writeIntensity (const Slot& slot, float x) const
{
    auto* modulation = asModulation (slot.processor);
    x = slot.isAdd ? x * 100.0f : x;

    switch (modulation->getMode())
    {
        case Mode::GainMode:
        case Mode::AuxMode: modulation->setIntensity (x); break;
        case Mode::PitchMode: modulation->setIntensity (x / 12.0f); break;
        case Mode::PanMode: modulation->setIntensity (x / 100.0f); break;
    }
}

// The mode is read from the modulator and not from slotModes: a gain modulator can only scale, and
// for the others the bipolar flag decides.
ScriptModulationMatrix::ValueMode ScriptModulationMatrix::ModulatorTargetData::readMode (const Slot& slot) const
{
    auto* modulation = asModulation (slot.processor);

    if (modulation->getMode() == Mode::GainMode)
        return ValueMode::Scale;

    return modulation->isBipolar() ? ValueMode::Bipolar : ValueMode::Unipolar;
}

juce::var ScriptModulationMatrix::ModulatorTargetData::createConnectionObject (const Slot& slot) const
{
    auto* source = slot.global->getOriginalModulator();
    return makeObject ({ { "Source", source != nullptr ? source->getId() : juce::String() },
                         { "Target", id },
                         { "Mode", getValueModeName (readMode (slot)) },
                         { "Intensity", readIntensity (slot) },
                         { "Inverted", slot.processor->getAttribute (GlobalModulator::Inverted) } });
}

//==============================================================================
bool ScriptModulationMatrix::ModulatorTargetData::canConnect (const juce::String& sourceId) const
{
    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    // Two passes are needed: a free slot may come before the one that already holds the source, so
    // the whole row is searched for the source first.
    if (source == nullptr || forEach (source, [source] (const Slot& s) { return s.global->getOriginalModulator() == source; }))
        return false;

    return forEach (source, [] (const Slot& s) { return s.global->getOriginalModulator() == nullptr; });
}

// Adding a source that is already connected succeeds without a second event, and adding fails when
// all slots of its kind are taken. Removing succeeds only if the source was connected.
bool ScriptModulationMatrix::ModulatorTargetData::connect (const juce::String& sourceId, bool add)
{
    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    if (source == nullptr)
        return false;

    // A source is on one slot at most: one that holds it already answers, and only then is a free one taken.
    const auto heldBefore = forEach (source,
                                     [&] (const Slot& s)
                                     {
                                         if (s.global->getOriginalModulator() != source)
                                             return false;

                                         if (add)
                                             return true;

                                         s.global->disconnect();
                                         repaintComponent();
                                         owner->sendConnectionEvent (sourceId, id, ConnectionEvent::Delete);
                                         return true;
                                     });

    if (heldBefore || ! add)
        return heldBefore;

    return forEach (source,
                    [&] (const Slot& s)
                    {
                        // Occupied slots are passed over, and returning true after the first free
                        // one keeps the source from taking more.
                        if (s.global->isConnected())
                            return false;

                        s.global->connectToGlobalModulator (getConnectionText (source));
                        repaintComponent();
                        owner->sendConnectionEvent (sourceId, id, ConnectionEvent::Add);
                        return true;
                    });
}

// Expects x in the unit of the slider, as writeIntensity does. False means that the source is
// unknown or not connected here.
bool ScriptModulationMatrix::ModulatorTargetData::updateIntensity (const juce::String& sourceId, float x)
{
    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    return source != nullptr
           && forEach (source,
                       [&] (const Slot& s)
                       {
                           if (s.global->getOriginalModulator() != source)
                               return false;

                           writeIntensity (s, x);
                           return true;
                       });
}

// Outside frequency targets the result says whether the bipolar flag changed, so setting the
// present mode again gives false. In a frequency target it is true for any connected source.
bool ScriptModulationMatrix::ModulatorTargetData::updateValueMode (const juce::String& sourceId, ValueMode mode)
{
    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    if (source == nullptr)
        return false;

    return forEach (source,
                    [&] (const Slot& s)
                    {
                        if (s.global->getOriginalModulator() != source)
                            return false;

                        if (! isFrequencyTarget())
                        {
                            auto* modulation = asModulation (s.processor);

                            // A gain modulator has no choice of mode, so nothing is changed.
                            if (modulation->getMode() == Mode::GainMode)
                                return false;

                            const auto wasBipolar = modulation->isBipolar();
                            modulation->setIsBipolar (mode == ValueMode::Bipolar);
                            return wasBipolar != modulation->isBipolar();
                        }

                        auto& stored = slotModes[(size_t) s.kind][(size_t) s.number];
                        auto* inUse = s.processor;

                        // The partner is needed only when the mode crosses between Scale and the
                        // two adding modes. From Unipolar to Bipolar the connection stays where it
                        // is and just the flag changes.
                        if ((stored == ValueMode::Scale) != (mode == ValueMode::Scale))
                        {
                            if (const auto other = findSlot (s.kind, s.number, mode != ValueMode::Scale))
                            {
                                // The old member is released and bypassed before the partner takes
                                // over, so the source is never on both. The intensity is not
                                // carried along: each member has its own.
                                s.global->disconnect();
                                s.processor->setBypassed (true, juce::sendNotificationAsync);
                                other->global->connectToGlobalModulator (getConnectionText (source));
                                other->processor->setBypassed (false, juce::sendNotificationAsync);
                                inUse = other->processor;
                            }
                        }

                        // From here on forEach picks the member that belongs to the new mode, so a
                        // later lookup finds the connection in its new place.
                        stored = mode;

                        if (mode != ValueMode::Scale)
                            asModulation (inUse)->setIsBipolar (mode == ValueMode::Bipolar);

                        return true;
                    });
}

// Frees the slots in use and puts their intensity back to the neutral value for the mode, 0 for
// pan and 1 for the rest. The function returns false so that no slot is left out. No connection
// events are sent.
void ScriptModulationMatrix::ModulatorTargetData::clear()
{
    forEach (nullptr,
             [] (const Slot& s)
             {
                 s.global->disconnect();
                 auto* modulation = asModulation (s.processor);
                 modulation->setIntensity (modulation->getMode() == Mode::PanMode ? 0.0f : 1.0f);
                 return false;
             });

    repaintComponent();
}

bool ScriptModulationMatrix::ModulatorTargetData::queryFunction (int sourceIndex, bool connectedQuery) const
{
    auto* owner = matrix.get();

    if (owner == nullptr || ! juce::isPositiveAndBelow (sourceIndex, (int) owner->getSources().size()))
        return false;

    auto* source = owner->getSources()[(size_t) sourceIndex].modulator.get();

    // The null test matters: a null source visits every slot, and a free slot's missing modulator
    // would compare equal to it.
    if (connectedQuery)
        return forEach (source, [source] (const Slot& s) { return source != nullptr && s.global->getOriginalModulator() == source; });

    // Asks whether the source could still be connected, that is, whether a slot of its kind is
    // free.
    return forEach (source, [] (const Slot& s) { return ! s.global->isConnected(); });
}

bool ScriptModulationMatrix::ModulatorTargetData::checkActiveConnections (const juce::String& sourceId)
{
    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    if (source == nullptr)
        return false;

    // Takes the idle partner of each pair out of the signal first. The comparison is the opposite
    // of the one in forEach, so that it finds the member that is not in use.
    if (isFrequencyTarget())
        for (int kind = 0; kind < numKinds; ++kind)
            for (size_t n = 0; n < slotModes[(size_t) kind].size(); ++n)
                if (const auto unused = findSlot (kind, (int) n, slotModes[(size_t) kind][n] == ValueMode::Scale))
                    unused->processor->setBypassed (true, juce::sendNotificationAsync);

    auto* owningSynth = dynamic_cast<ModulatorSynth*> (module.get());
    const auto keepsFirstEnvelope = owningSynth != nullptr && index == 1;
    auto found = false;

    // Goes through all slots of the source's kind, not just its own: connected ones are switched
    // on and empty ones bypassed. The result tells whether the source itself is among them.
    forEach (source,
             [&] (const Slot& s)
             {
                 // The gain chain's first envelope keeps its bypass state, so that a voice always has a gain envelope.
                 if (! (keepsFirstEnvelope && s.kind == 2 && s.number == 0 && ! s.isAdd))
                     s.processor->setBypassed (! s.global->isConnected(), juce::sendNotificationAsync);

                 found = found || s.global->getOriginalModulator() == source;
                 return false;
             });

    return found;
}

bool ScriptModulationMatrix::ModulatorTargetData::updateConnectionData (const juce::var& connection)
{
    auto* owner = matrix.get();
    const auto sourceId = connection["Source"].toString();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    if (source == nullptr)
        return false;

    return forEach (source,
                    [&] (const Slot& s)
                    {
                        if (! s.global->isConnected() || s.global->getOriginalModulator() != source)
                            return false;

                        // The mode has to come before the intensity. It may move the connection to
                        // the partner, and the intensity must end up on the member that is then in
                        // use.
                        updateValueMode (sourceId, getValueMode (connection.getProperty ("Mode", "Undefined").toString()));
                        updateIntensity (sourceId, ScriptModulationMatrix::readIntensity (connection));

                        // The mode may have moved the connection to the other member of a pair.
                        forEach (source,
                                 [&] (const Slot& now)
                                 {
                                     if (now.global->getOriginalModulator() != source)
                                         return false;

                                     now.processor->setAttribute (GlobalModulator::Inverted, (float) (int) connection["Inverted"],
                                                                  juce::sendNotificationAsync);
                                     return true;
                                 });
                        return true;
                    });
}

juce::Array<juce::var> ScriptModulationMatrix::ModulatorTargetData::getConnectionData() const
{
    juce::Array<juce::var> list;

    // Since forEach shows one member per pair, a frequency connection is listed once.
    forEach (nullptr,
             [&] (const Slot& s)
             {
                 if (s.global->isConnected())
                     list.add (createConnectionObject (s));

                 return false;
             });

    return list;
}

// The range uses the units of readIntensity: -12 to 12 for pitch, -100 to 100 for pan and 0 to 1
// for the rest. Only the pitch range takes its step from the component, or 0 if there is none.
juce::var ScriptModulationMatrix::ModulatorTargetData::getIntensitySliderData (const juce::String& sourceId) const
{
    auto data = chainMode == (int) Mode::PitchMode
                    ? makeRange (-12.0, 12.0,
                                 objectAs<ScriptComponent> (component) != nullptr
                                     ? (double) objectAs<ScriptComponent> (component)->getScriptObjectProperty ("stepSize")
                                     : 0.0)
                : chainMode == (int) Mode::PanMode ? makeRange (-100.0, 100.0, 1.0)
                                                   : makeRange (0.0, 1.0, 0.0);

    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;
    auto* object = data.getDynamicObject();
    // Stands for a source that is not connected; the search below replaces it with the real
    // intensity.
    object->setProperty ("Value", 0);

    forEach (source,
             [&] (const Slot& s)
             {
                 if (source == nullptr || s.global->getOriginalModulator() != source)
                     return false;

                 // An adding slot can also lower the value, so its slider runs from -1 to 1 and
                 // not from 0 to 1.
                 if (s.isAdd)
                     object->setProperty ("MinValue", -1.0);

                 object->setProperty ("Value", readIntensity (s));
                 return true;
             });

    return data;
}

// Lists the modes that the chain allows. In a gain chain "Scale" is fixed and set at once;
// elsewhere "Value" is present only if the source is connected.
juce::var ScriptModulationMatrix::ModulatorTargetData::getValueModeData (const juce::String& sourceId) const
{
    const auto items = chainMode == (int) Mode::GainMode ? juce::Array<juce::var> { "Scale" }
                       : isFrequencyTarget()             ? juce::Array<juce::var> { "Scale", "Unipolar", "Bipolar" }
                                                         : juce::Array<juce::var> { "Unipolar", "Bipolar" };

    auto data = makeObject ({ { "items", items } });

    if (chainMode == (int) Mode::GainMode)
    {
        data.getDynamicObject()->setProperty ("Value", "Scale");
        return data;
    }

    auto* owner = matrix.get();
    auto* source = owner != nullptr ? owner->getSourceModulator (sourceId) : nullptr;

    forEach (source,
             [&] (const Slot& s)
             {
                 if (source == nullptr || s.global->getOriginalModulator() != source)
                     return false;

                 data.getDynamicObject()->setProperty ("Value", getValueModeName (readMode (s)));
                 return true;
             });

    return data;
}

ScriptModulationMatrix::PopupData::Ptr ScriptModulationMatrix::ModulatorTargetData::getModulationData()
{
    auto data = TargetDataBase::getModulationData();

    // Without a UI modulator or a frequency target, the base value has nowhere to go, so the popup
    // data stays without a value callback.
    if (uiModulator == nullptr && ! isFrequencyTarget())
        return data;

    const juce::WeakReference<TargetDataBase> self (this);

    data->valueFunction = [self] (double v)
    {
        auto* target = static_cast<ModulatorTargetData*> (self.get());

        if (target == nullptr)
            return;

        // Kept in the component's own unit; getDisplayValue normalises it. The parameter target
        // stores its base value normalised already.
        target->baseValue = (float) v;

        if (auto* ui = asModulation (target->uiModulator.get()))
        {
            // Converts the component's value to the modulator's intensity: in a pitch chain 6
            // gives 0.5 and in a pan chain 50 gives 0.5. For gain it is reversed, so 0.25 gives
            // 0.75 and a full slider leaves the modulator without effect.
            switch (ui->getMode())
            {
                case Mode::GainMode: ui->setIntensity (1.0f - (float) v); break;
                case Mode::PitchMode: ui->setIntensity ((float) v / 12.0f); break;
                case Mode::PanMode: ui->setIntensity ((float) v / 100.0f); break;
                case Mode::AuxMode: ui->setIntensity ((float) v); break;
            }
        }
        else if (auto* filter = target->module.get(); filter != nullptr && target->isFrequencyTarget())
        {
            // With no UI modulator to carry the base value, it is written straight to the filter.
            filter->setAttribute (1, (float) v, juce::sendNotificationAsync);
        }
    };

    return data;
}

float ScriptModulationMatrix::ModulatorTargetData::getDisplayValue() const
{
    auto* chainProcessor = targetChain.get();

    if (chainProcessor == nullptr)
        return 0.0f;

    const auto c = chainProcessor->getOutputValue();
    const auto base = (float) range.toNormalised (baseValue);

    if (chainMode == (int) Mode::PitchMode)
    {
        // An output of 0 has no logarithm, so the base value is shown.
        if (c == 0.0f)
            return base;

        // The pitch output is a factor, which the logarithm turns into the unit of the slider. In
        // a range of -12 to 12 without skew, a factor of 1 gives 0 and shows 0.5, and a factor of
        // 2 gives 12 and shows 1. The copy without steps lets the display move smoothly.
        auto linear = range;
        linear.interval = 0.0;
        return juce::jlimit (0.0f, 1.0f, (float) linear.toNormalised (12.0 * std::log2 (c)));
    }

    if (chainMode == (int) Mode::PanMode)
    {
        auto* synth = dynamic_cast<ModulatorSynth*> (ProcessorHelpers::findParentProcessor (module.get(), true));
        // The chain's output is shown only while a voice sounds; otherwise the display rests at
        // the base value.
        return synth != nullptr && synth->getNumActiveVoices() > 0 ? juce::jlimit (0.0f, 1.0f, c) : base;
    }

    if (isFrequencyTarget())
    {
        // A chain without an active modulator is not rendered, and its output keeps the value it had last: it offsets nothing.
        auto* bipolar = module != nullptr ? dynamic_cast<ModulatorChain*> (module->getChildProcessor (2)) : nullptr;
        const auto offset = bipolar != nullptr && bipolar->hasActiveModulators() ? bipolar->getOutputValue() : 0.0f;
        // The adding chain shifts the base before the scaling chain multiplies it: base 0.5,
        // offset 0.2 and output 0.5 give 0.35.
        return juce::jlimit (0.0f, 1.0f, (offset + base) * c);
    }

    auto* scriptComponent = objectAs<ScriptComponent> (component);
    return scriptComponent != nullptr ? (float) (double) scriptComponent->getValue() * c : c;
}
//==============================================================================
using ParameterTargetCable = ScriptModulationMatrix::ParameterTargetData::ParameterTargetCable;

ParameterTargetCable::ParameterTargetCable (ParameterTargetData& owner, const juce::String& source, Cable::Ptr sourceCable)
    : sourceId (source), cable (std::move (sourceCable)), target (owner)
{
}

// The source cable was given a plain pointer to this object, so it has to let go before the object
// does.
ParameterTargetCable::~ParameterTargetCable() { disconnect(); }

void ParameterTargetCable::disconnect()
{
    if (cable != nullptr)
        cable->disconnectTarget (this);
}

void ParameterTargetCable::sendValue (double newValue)
{
    // During connect, a value from the source is neither stored nor passed on. Otherwise the
    // target is recalculated only if the value differs from the last one.
    if (! isConnecting && value.exchange (newValue) != newValue)
        target.updateModulatedValue();
}

ScriptModulationMatrix::ParameterTargetData::~ParameterTargetData()
{
    // The cables leave their sources before the target goes, since a source may be sending to them.
    cables.modify ([] (auto& list) { return ! std::exchange (list, {}).empty(); });
    // A source may be inside updateModulatedValue with a Reader on the list, so the members that
    // it uses have to last until that Reader has closed.
    cables.waitForReaders();
}

void ScriptModulationMatrix::ParameterTargetData::initFromJson (const juce::var& declaration)
{
    TargetDataBase::initFromJson (declaration);

    // The parameter is looked up only if the module was found and "Parameter" is a text. The
    // methods that use the index check it for being negative.
    if (auto* m = module.get(); m != nullptr && declaration["Parameter"].isString())
        index = m->getParameterIndexForIdentifier (declaration["Parameter"].toString());

    valueMode = ScriptModulationMatrix::getValueMode (declaration["Mode"].toString());

    if (auto* c = objectAs<ScriptComponent> (component))
        c->setModulationData (getModulationData());
}

ScriptModulationMatrix::PopupData::Ptr ScriptModulationMatrix::ParameterTargetData::getModulationData()
{
    auto data = TargetDataBase::getModulationData();
    const juce::WeakReference<TargetDataBase> self (this);

    data->valueFunction = [self] (double v)
    {
        if (auto* target = static_cast<ParameterTargetData*> (self.get()))
        {
            // Stored normalised, because updateModulatedValue combines everything between 0 and 1
            // and converts back to the range at the end.
            target->baseValue = (float) target->range.toNormalised (v);
            target->updateModulatedValue();
        }
    };

    return data;
}

// Reads the parameter back from the module, so the display also follows changes that did not come
// from this target.
float ScriptModulationMatrix::ParameterTargetData::getDisplayValue() const
{
    auto* m = module.get();
    return m != nullptr && index >= 0 ? (float) range.toNormalised (m->getAttribute (index)) : 0.0f;
}

// A connection without a mode of its own follows the mode from the declaration, so both Default
// and Undefined lead there.
ScriptModulationMatrix::ValueMode ScriptModulationMatrix::ParameterTargetData::getEffectiveMode (const ParameterTargetCable& c) const noexcept
{
    const auto own = c.mode.load();
    return own == ValueMode::Default || own == ValueMode::Undefined ? valueMode : own;
}

// Starts with the base value and applies the connected cables one after another, in list order.
// The order counts: scaling after an offset shrinks the offset too, and scaling before it does
// not.
void ScriptModulationMatrix::ParameterTargetData::updateModulatedValue() noexcept
{
    auto* m = module.get();

    if (m == nullptr || index < 0)
        return;

    auto b = (double) baseValue.load();

    {
        // The block ends the Reader before the parameter is written, so the list is not held while
        // the module is called.
        const decltype (cables)::Reader list (cables);

        for (const auto& c : *list)
        {
            const auto v = c->value.load();
            const auto l = c->inverted.load() ? 1.0 - v : v;
            const auto g = c->intensity.load();

            switch (getEffectiveMode (*c))
            {
                // With g = 0.5 and l = 0.4, a base of 0.8 becomes 0.8 * (0.2 + 0.5) = 0.56; an
                // intensity of 0 leaves it as it is.
                case ValueMode::Scale: b = b * (g * l + (1.0 - g)); break;
                // Moves in one direction from the base: base 0.5, g = 0.4 and l = 0.5 give 0.7.
                case ValueMode::Unipolar: b = std::clamp (g * l + b, 0.0, 1.0); break;
                // Moves both ways around the middle of the source: base 0.5, g = 0.4 and l = 0.25
                // give 0.5 - 0.2 = 0.3, and l = 0.5 changes nothing.
                case ValueMode::Bipolar: b = std::clamp (2.0 * g * (l - 0.5) + b, 0.0, 1.0); break;
                case ValueMode::Default:
                case ValueMode::Undefined: break;
            }
        }
    }

    const auto x = (float) range.fromNormalised (b);

    // Several sources or steps of the range can lead to the same result; the parameter is then not
    // written again and nothing is repainted.
    if (lastWrittenValue.exchange (x) == x)
        return;

    m->setAttribute (index, x, juce::sendNotificationAsync);
    repaintComponent();
}

// A cable counts only while its source still lists it as a target, so one that has been
// disconnected is ignored even if it is still in the list. The counted pointer keeps the result
// alive after the Reader has closed.
ParameterTargetCable::Ptr ScriptModulationMatrix::ParameterTargetData::findCable (const juce::String& sourceId) const
{
    const decltype (cables)::Reader list (cables);

    for (const auto& c : *list)
        if (c->sourceId == sourceId && c->cable != nullptr && c->cable->containsTarget (c.get()))
            return c;

    return nullptr;
}

// There are no slots to run out of, so only a source that is already connected is refused. Whether
// the matrix knows the source is checked in connect.
bool ScriptModulationMatrix::ParameterTargetData::canConnect (const juce::String& sourceId) const
{
    return findCable (sourceId) == nullptr;
}

bool ScriptModulationMatrix::ParameterTargetData::connect (const juce::String& sourceId, bool add)
{
    auto* owner = matrix.get();

    if (owner == nullptr)
        return false;

    // Removing always reports success, also for a source that was not connected, but the event is
    // sent only if there was a connection. The cable leaves its source before it leaves the list,
    // and the parameter is then computed without it.
    if (! add)
    {
        if (auto existing = findCable (sourceId))
        {
            existing->disconnect();
            cables.modify ([&] (auto& list) { return std::erase (list, existing) > 0; });
            repaintComponent();
            owner->sendConnectionEvent (sourceId, id, ConnectionEvent::Delete);
        }

        updateModulatedValue();
        return true;
    }

    if (findCable (sourceId) != nullptr)
        return true;

    const auto sourceIndex = owner->getSourceIndex (sourceId);

    // A source that the matrix lacks has no cable to connect to.
    if (sourceIndex < 0 || owner->getSources()[(size_t) sourceIndex].cable == nullptr)
        return false;

    ParameterTargetCable::Ptr c = new ParameterTargetCable (*this, sourceId, owner->getSources()[(size_t) sourceIndex].cable);
    // The new cable is not in the list yet, so a value sent while it is being connected could not
    // have its effect. The flag holds it back, and one calculation follows when the cable is
    // listed.
    c->isConnecting = true;
    c->cable->connectTarget (c.get());
    c->isConnecting = false;
    // Goes to the end of the list, so the newest connection is applied last.
    cables.modify ([&] (auto& list) { list.push_back (c); return true; });
    owner->sendConnectionEvent (sourceId, id, ConnectionEvent::Add);
    updateModulatedValue();
    return true;
}

bool ScriptModulationMatrix::ParameterTargetData::updateIntensity (const juce::String& sourceId, float intensity)
{
    auto c = findCable (sourceId);

    if (c == nullptr)
        return false;

    c->intensity = (double) ScriptModulationMatrix::toIntensity (intensity);
    updateModulatedValue();
    return true;
}

bool ScriptModulationMatrix::ParameterTargetData::updateValueMode (const juce::String& sourceId, ValueMode mode)
{
    auto c = findCable (sourceId);

    // Setting the mode that the cable already has gives false, so here false does not always mean
    // that the source is unknown.
    if (c == nullptr || c->mode.load() == mode)
        return false;

    c->mode = mode;
    updateModulatedValue();
    return true;
}

juce::var ScriptModulationMatrix::ParameterTargetData::getIntensitySliderData (const juce::String& sourceId) const
{
    if (auto c = findCable (sourceId))
    {
        const auto mode = getEffectiveMode (*c);
        // The two adding modes can pull the value down and get -1 as the minimum; scaling stays
        // between 0 and 1.
        auto data = makeRange (mode == ValueMode::Unipolar || mode == ValueMode::Bipolar ? -1.0 : 0.0, 1.0, 0.0);
        data.getDynamicObject()->setProperty ("Value", c->intensity.load());
        return data;
    }

    auto data = makeRange (valueMode == ValueMode::Bipolar ? -1.0 : 0.0, 1.0, 0.0);
    data.getDynamicObject()->setProperty ("Value", 0);
    return data;
}

juce::var ScriptModulationMatrix::ParameterTargetData::getValueModeData (const juce::String& sourceId) const
{
    auto data = makeObject ({ { "items", juce::Array<juce::var> { "Default", "Scale", "Unipolar", "Bipolar" } } });

    // Shows the stored mode, so "Default" appears as itself, where getConnectionData gives the
    // mode that is in effect. Without a connection there is no "Value".
    if (auto c = findCable (sourceId))
        data.getDynamicObject()->setProperty ("Value", getValueModeName (c->mode.load()));

    return data;
}

void ScriptModulationMatrix::ParameterTargetData::clear()
{
    // Works on a copy of the list, so no Reader is open while the sources let go of their cables.
    for (const auto& c : cables.copy())
        c->disconnect();

    cables.modify ([] (auto& list) { return ! std::exchange (list, {}).empty(); });
    repaintComponent();
}

bool ScriptModulationMatrix::ParameterTargetData::queryFunction (int sourceIndex, bool connectedQuery) const
{
    auto* owner = matrix.get();

    // A further source can always be added, so the question of a free place needs no look at the
    // sources.
    if (! connectedQuery)
        return true;

    return owner != nullptr && juce::isPositiveAndBelow (sourceIndex, (int) owner->getSources().size())
           && findCable (owner->getSources()[(size_t) sourceIndex].id) != nullptr;
}

// Cables have no bypass state to correct, unlike the slots of a modulator target, so the answer is
// all there is to do.
bool ScriptModulationMatrix::ParameterTargetData::checkActiveConnections (const juce::String& sourceId)
{
    return findCable (sourceId) != nullptr;
}

bool ScriptModulationMatrix::ParameterTargetData::updateConnectionData (const juce::var& connection)
{
    auto c = findCable (connection["Source"].toString());

    if (c == nullptr)
        return false;

    c->intensity = (double) readIntensity (connection);
    c->inverted = (bool) connection.getProperty ("Inverted", false);
    // A missing "Mode" resets the cable to Default, as a missing "Inverted" resets it to false.
    // All three values are set before the single recalculation.
    c->mode = connection.hasProperty ("Mode") ? ScriptModulationMatrix::getValueMode (connection["Mode"].toString()) : ValueMode::Default;
    updateModulatedValue();
    return true;
}

juce::Array<juce::var> ScriptModulationMatrix::ParameterTargetData::getConnectionData() const
{
    juce::Array<juce::var> list;

    // Writes the mode in effect, so a Default cable on a Bipolar target is listed as "Bipolar".
    for (const auto& c : cables.copy())
        list.add (makeObject ({ { "Source", c->sourceId },
                                { "Target", id },
                                { "Intensity", c->intensity.load() },
                                { "Inverted", c->inverted.load() },
                                { "Mode", getValueModeName (getEffectiveMode (*c)) } }));

    return list;
}
} // namespace vexa::ScriptingObjects
