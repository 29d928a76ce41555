/*
 * Keeps the state that modules share and carries it through the module tree. A change is stored
 * first and then announced through the dispatcher; the listener classes hold a connection that
 * turns the dispatcher's source back into its module. Parent links, on-air and deletion flags, job
 * gates and saved state go down the tree by recursion over the children, while activity changes
 * and rebuild requests look up to the parents. Flags and meter levels are atomics that can be read
 * without a lock; the id and the lists of attributes and editor states have no such protection.
 */
#include "core/processors/Processor.h"

#include "core/controller/LockFreeDispatcher.h"
#include "core/controller/MainController.h"
#include "core/controller/automation/MacroManager.h"
#include "core/processors/modulators/ModulatorChain.h"
#include "core/processors/synths/ModulatorSynthChain.h"

namespace vexa
{
namespace
{
juce::Identifier toIdentifier (const juce::String& id) { return juce::Identifier::isValidIdentifier (id) ? id : juce::Identifier(); }

// Holds only as long as both enumerations give the same number to the same meaning.
dispatch::DispatchType toDispatchType (juce::NotificationType notification) { return static_cast<dispatch::DispatchType> (notification); }

// The cast rests on the constructor, which hands its own module to the dispatcher as the owner.
Processor* ownerOf (dispatch::library::Processor* source) { return static_cast<Processor*> (source->getOwner()); }

template <typename Function>
void forEachChild (const Processor& processor, Function&& function)
{
    // A child slot may be empty, so callers can count on a reference to an existing module.
    for (int i = 0; i < processor.getNumChildProcessors(); ++i)
        if (auto* child = processor.getChildProcessor (i))
            function (*child);
}
} // namespace

Processor::BypassListener::BypassListener()
    : connection ([this] (auto* source, bool isNowBypassed) { bypassStateChanged (ownerOf (source), isNowBypassed); })
{
}

Processor::AttributeListener::AttributeListener()
    : connection ([this] (auto* source, int index) { onAttributeUpdate (ownerOf (source), (std::uint16_t) index); })
{
}

void Processor::AttributeListener::addToProcessor (Processor& processor, std::span<const int> attributeIndexes, dispatch::DispatchType type)
{
    connection.setAttributes (processor.dispatcher, attributeIndexes, type);
}

void Processor::AttributeListener::removeFromProcessor (Processor& processor) { connection.removeListener (processor.dispatcher); }

Processor::OtherListener::OtherListener (Processor* processor, int slot)
    : connection ([this] (auto* source) { otherChange (ownerOf (source)); }, slot)
{
    // With a null processor the connection gets no source and otherChange() is not called through
    // it.
    if (processor != nullptr)
        connection.listenTo (processor->dispatcher, dispatch::DispatchType::async);
}

//==============================================================================
Processor::Processor (MainController* controller, const juce::String& initialId, int numVoices)
    : ControlledObject (controller),
      id (initialId),
      idAsIdentifier (toIdentifier (initialId)),
      voiceAmount (numVoices),
      dispatcher (controller->getProcessorDispatchHandler(), this, initialId)
{
    // The names stand in the order of EditorState, because an index is looked up in this list:
    // Visible is 2 and finds the third name. They must be added before the states are set, since
    // an index without a name is ignored. A derived class's own names follow from index 4.
    addEditorStates ({ "Folded", "BodyShown", "Visible", "Solo" });
    setEditorState (BodyShown, true);
    setEditorState (Visible, true);
    setEditorState (Solo, false);

    changeBroadcaster.enablePooledUpdate (controller->getGlobalUIUpdater());

    // The first weak reference allocates, and must not be left to the audio thread or to two threads at once.
    masterReference.getSharedPointer (this);
}

Processor::~Processor()
{
    // A module that was not deleted, as one on the stack, closes it only here.
    jobGate->close();
    changeBroadcaster.removeAllChangeListeners();
    getMainController()->getMacroManager().removeMacroControlsFor (this);
    // From here on weak references to this module read null, among them the parent links of its
    // children.
    masterReference.clear();
}

// A destroying delete is called with the object still whole, before any destructor. Therefore
// closeJobGates() can still find the children through the virtual functions of the most derived
// class. In return this function has to run the destructor and free the memory itself.
void Processor::operator delete (Processor* processor, std::destroying_delete_t, std::size_t, std::align_val_t alignment)
{
    processor->closeJobGates();

    // This base need not lie at the start of the whole object, which is what was allocated.
    auto* const whole = dynamic_cast<void*> (processor);
    // The address of the whole object has to be known by now: once the destructor has run, there
    // is no dynamic type left to ask.
    processor->~Processor();

    // Memory from the aligned form of new must go back through the aligned form of delete. With a
    // default of 16, a class aligned to 64 takes the first branch and one aligned to 16 the
    // second.
    if (static_cast<std::size_t> (alignment) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete (whole, alignment);
    else
        ::operator delete (whole);
}

void Processor::closeJobGates()
{
    // A gate can be closed more than once: by an owner ahead of a lock, by operator delete,
    // through the parent's walk and again in the destructor. The module's own gate closes before
    // those of its children.
    jobGate->close();
    forEachChild (*this, [] (Processor& child) { child.closeJobGates(); });
}

juce::String Processor::getName() const { return ModuleTypes::getDisplayName (getType()); }

void Processor::setId (const juce::String& newId)
{
    // The text, the identifier and the dispatcher's copy have to change together. Nothing here
    // checks whether another module already has the id.
    id = newId;
    idAsIdentifier = toIdentifier (id);
    dispatcher.setId (id);
}

//==============================================================================
void Processor::setAttribute (int index, float value, juce::NotificationType notification)
{
    // Automation and scripts may send what is not a number. No attribute means anything by it, and it would spread.
    if (std::isnan (value))
        return;

    // Stored before the message goes out, so that a listener which reads the attribute back finds
    // the new value. Old and new are not compared: setting the same value again announces it
    // again.
    setInternalAttribute (index, value);
    dispatcher.sendAttributeChangeMessage (index, toDispatchType (notification));
}

// An index out of range gives the null identifier, and the reverse lookup below gives -1 for an
// unknown id.
juce::Identifier Processor::getIdentifierForParameterIndex (int index) const { return parameterIds[index]; }
int Processor::getParameterIndexForIdentifier (const juce::Identifier& parameterId) const { return parameterIds.indexOf (parameterId); }
void Processor::updateParameterSlots() { dispatcher.setNumAttributes (getNumAttributes()); }

void Processor::addParameterIds (std::initializer_list<ParameterId> ids)
{
    for (const auto& parameterId : ids)
    {
        // An id without a text adds nothing to the descriptions; the gap is filled when a later id
        // has one. After three ids without texts, a fourth with a text first adds three empty
        // strings, and its own lands at index 3 like its id.
        if (parameterId.description != nullptr)
        {
            // Ids added directly have no texts, and the list keeps its place for them.
            while (parameterDescriptions.size() < parameterIds.size())
                parameterDescriptions.add ({});

            parameterDescriptions.add (parameterId.description);
        }

        parameterIds.add (parameterId.id);
    }

    // Counts the ids alone. A module whose getNumAttributes() reports more than these has to call
    // updateParameterSlots() afterwards.
    dispatcher.setNumAttributes (parameterIds.size());
}

juce::String Processor::getDescriptionForParameterIndex (int index) const { return parameterDescriptions[index]; }

void Processor::clearParameterIds()
{
    // Both lists go together, or old texts would describe new attributes. The dispatcher keeps its
    // number of slots until ids are added again.
    parameterIds.clear();
    parameterDescriptions.clear();
}

void Processor::saveAttribute (juce::ValueTree& tree, int index) const
{
    // Stored by name and not by index, so attributes can change their order without harm to saved
    // states. A renamed id, however, is not found on loading, and the attribute gets its fallback
    // value.
    tree.setProperty (getIdentifierForParameterIndex (index), getAttribute (index), nullptr);
}

void Processor::loadAttribute (const juce::ValueTree& tree, int index, float valueIfMissing)
{
    setInternalAttribute (index, tree.getProperty (getIdentifierForParameterIndex (index), valueIfMissing));
}

//==============================================================================
void Processor::setBypassed (bool shouldBeBypassed, juce::NotificationType notification)
{
    // Test and change are one atomic step: of two threads that set the same new state at once,
    // only one goes on to announce it.
    if (bypassed.exchange (shouldBeBypassed) == shouldBeBypassed)
        return;

    // Clears the meters, which would otherwise go on showing the last levels from before the
    // switch.
    setDisplayValues ({});
    announceActivityChange();
    dispatcher.setBypassed (shouldBeBypassed, toDispatchType (notification));
}

void Processor::announceActivityChange()
{
    if (auto* owner = getParentProcessor())
        owner->childActivityChanged (*this);
}

void Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // An override has to call this base version, or both getters stay at -1.
    preparedSampleRate = sampleRate;
    largestBlockSize = samplesPerBlock;
}

// The order is that of the struct's fields, which alternate input and output. The four levels are
// loaded one by one, so a reader may see a mixture of two updates.
Processor::DisplayValues Processor::getDisplayValues() const noexcept { return { inL, outL, inR, outR }; }

void Processor::setDisplayValues (DisplayValues values) noexcept
{
    inL.store (values.inL, std::memory_order_relaxed);
    inR.store (values.inR, std::memory_order_relaxed);
    setOutputLevels (values.outL, values.outR);
}

void Processor::setOutputLevels (float left, float right) noexcept
{
    // Relaxed order is enough, because each level stands alone and no other data is published
    // through it.
    outL.store (left, std::memory_order_relaxed);
    outR.store (right, std::memory_order_relaxed);
}

//==============================================================================
void Processor::setParentProcessor (Processor* newParent)
{
    // Only the write is skipped for an unchanged parent. The walk below runs in any case, so that
    // children which have joined since the last call are linked too.
    if (parent != newParent)
        parent = newParent;

    forEachChild (*this, [this] (Processor& child) { child.setParentProcessor (this); });
}

void Processor::setConstrainerForAllInternalChains (const FactoryType::Constrainer::Ptr& constrainer)
{
    // Internal chains hold the first child indexes, so this loop meets them and stops before the
    // other children. From each chain the walk goes on to its modulators, and from there to the
    // chains that those have themselves.
    for (int i = 0; i < getNumInternalChains(); ++i)
    {
        if (auto* chain = dynamic_cast<ModulatorChain*> (getChildProcessor (i)))
        {
            chain->getFactoryType()->setConstrainer (constrainer);
            forEachChild (*chain, [&] (Processor& modulator) { modulator.setConstrainerForAllInternalChains (constrainer); });
        }
    }
}

void Processor::setIsOnAir (bool isNowOnAir)
{
    onAir = isNowOnAir;
    forEachChild (*this, [=] (Processor& child) { child.setIsOnAir (isNowOnAir); });
}

void Processor::setIsWaitingForDeletion()
{
    // Nothing sets this flag back: a module marked once stays marked until it is destroyed.
    waitingForDeletion = true;
    forEachChild (*this, [] (Processor& child) { child.setIsWaitingForDeletion(); });
}

//==============================================================================
juce::ValueTree Processor::exportAsValueTree() const
{
    // The tree holds type, id, bypass state, editor states and children, but no attributes. A
    // module with attributes extends this function and adds them with saveAttribute().
    juce::ValueTree states ("EditorStates"), children ("ChildProcessors");

    for (const auto& state : editorStates)
        states.setProperty (state.name, state.value.toString(), nullptr);

    forEachChild (*this, [&] (Processor& child) { children.appendChild (child.exportAsValueTree(), nullptr); });

    return { "Processor", { { "Type", getType().toString() }, { "ID", id }, { "Bypassed", isBypassed() } }, { states, children } };
}

void Processor::restoreFromValueTree (const juce::ValueTree& tree)
{
    // A tree without the property reads as false, so the module ends up active. The parent hears
    // of a change even though listeners don't.
    setBypassed (tree["Bypassed"], juce::dontSendNotification);

    const auto children = tree.getChildWithName ("ChildProcessors");

    if (auto* chain = dynamic_cast<Chain*> (this); chain != nullptr && ! chain->restoreChain (children))
        return;

    forEachChild (*this,
                  [&] (Processor& child)
                  {
                      // States are matched by id and not by position, so a child that has moved
                      // still finds its own. The first match wins, and the return leaves only this
                      // child's function. A child without a matching state keeps what it has.
                      for (const auto& state : children)
                          if (state["ID"].toString() == child.getId())
                              return child.restoreFromValueTree (state);
                  });
}

void Processor::addEditorStates (std::initializer_list<const char*> ids)
{
    for (auto* stateId : ids)
        editorStateIds.add (stateId);
}

void Processor::setEditorState (int index, bool value) { setEditorState (editorStateIds[index], value); }

void Processor::setEditorState (const juce::Identifier& stateId, const juce::var& value)
{
    // An index out of range gives the null identifier: stored, it would be a property without a name in "EditorStates".
    if (stateId.isValid())
        editorStates.set (stateId, value);
}

bool Processor::getEditorState (int index) const { return getEditorState (editorStateIds[index]); }
// A state that was never set reads as an empty value, thus as false.
bool Processor::getEditorState (const juce::Identifier& stateId) const { return editorStates[stateId]; }

//==============================================================================
void Processor::addDeleteListener (DeleteListener* listener) { deleteListeners.add (listener); }
void Processor::removeDeleteListener (DeleteListener* listener) { deleteListeners.remove (listener); }

void Processor::sendDeleteMessage()
{
    // A callback may delete other listeners or change the list, so the calls run over a copy of
    // weak references, and a listener that has gone meanwhile is skipped. The list is emptied
    // before the first call, so a second message reaches nobody twice.
    std::vector<juce::WeakReference<DeleteListener>> listeners;
    deleteListeners.call ([&] (DeleteListener& listener) { listeners.emplace_back (&listener); });
    deleteListeners.clear();

    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (auto* listener = it->get())
            listener->processorDeleted (this);
}

bool Processor::isRebuildMessagePending() const noexcept
{
    // A pending request further up counts as well, since refreshing that module's views takes in
    // the ones below it.
    for (auto* processor = this; processor != nullptr; processor = processor->getParentProcessor())
        if (processor->rebuildPending)
            return true;

    return false;
}

bool Processor::sendRebuildMessage (bool forceUpdate)
{
    // The exchange settles a race: if another thread has set the flag since the check, its job
    // serves both. A request that joins a pending one posts nothing, and the forceUpdate of the
    // earlier request holds.
    if (isRebuildMessagePending() || rebuildPending.exchange (true))
        return true;

    const auto job = [forceUpdate] (Dispatchable* target)
    {
        static_cast<Processor*> (target)->rebuildChildViews (forceUpdate);
        return Dispatchable::Status::OK;
    };

    return getMainController()->getLockFreeDispatcher().postToMessageThread (this, job);
}

void Processor::rebuildChildViews (bool forceUpdate)
{
    auto* highest = this;

    // Looks past parents without a request. In A > B > C, with C and then A pending, C's job
    // therefore tells the listeners of A.
    for (auto* processor = this; processor != nullptr; processor = processor->getParentProcessor())
        if (processor->rebuildPending)
            highest = processor;

    highest->deleteListeners.call ([=] (DeleteListener& listener) { listener.updateChildEditorList (forceUpdate); });

    auto* processor = this;

    // Flags are cleared only after the listeners were told, so a request made during their calls
    // still coalesces. Clearing stops at the first module without a request: in the example above
    // C is cleared, B ends the loop, and A stays pending for its own job.
    while (processor != nullptr && processor->rebuildPending.exchange (false))
        processor = processor->getParentProcessor();
}

void Processor::addBypassListener (BypassListener* listener, dispatch::DispatchType type)
{
    listener->connection.listenTo (dispatcher, type);
}
void Processor::removeBypassListener (BypassListener* listener) { listener->connection.removeListener (dispatcher); }
void Processor::sendOtherChangeMessage (int slot, dispatch::DispatchType type) { dispatcher.sendOtherChangeMessage (slot, type); }
} // namespace vexa
