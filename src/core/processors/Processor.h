#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/containers/WeakListenerList.h"
#include "base/dispatch/ProcessorSource.h"
#include "base/valuetree/RestorableObject.h"
#include "core/controller/ControlledObject.h"
#include "core/controller/Dispatchable.h"
#include "core/controller/SafeFunctionCall.h"
#include "core/processors/ProcessorDocumentation.h"
#include "core/processors/registry/FactoryType.h"

#include <juce_graphics/juce_graphics.h>

#include <new>

namespace vexa
{
/** Voice indexes lie below this. */
constexpr int maxNumVoices = 256;

/** A module of the processor tree: an id, numbered attributes, a bypass flag, children, and its state as a value tree.

    Modules derive from one of the family bases: ModulatorSynth, Modulator, EffectProcessor or MidiProcessor.
*/
class Processor : public ControlledObject, public Dispatchable, public dispatch::SourceOwner, public RestorableObject
{
public:
    enum EditorState
    {
        Folded = 0,
        BodyShown,
        Visible,
        Solo,
        numEditorStates
    };

    /** The slot of sendOtherChangeMessage() by which a module says that its children or its layout have changed. */
    static constexpr int childrenChangedSlot = 4;

    /** Peak levels for meters. A modulator shows its value as outL. */
    struct DisplayValues
    {
        float inL = 0.0f, outL = 0.0f, inR = 0.0f, outR = 0.0f;
    };

    class DeleteListener
    {
    public:
        virtual ~DeleteListener() = default;

        virtual void processorDeleted (Processor*) = 0;
        virtual void updateChildEditorList (bool forceUpdate) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DeleteListener)
    };

    class BypassListener
    {
    public:
        BypassListener();
        virtual ~BypassListener() = default;

        virtual void bypassStateChanged (Processor*, bool bypassed) = 0;

    private:
        friend class Processor;
        dispatch::library::ProcessorHandler::BypassListener connection;
    };

    class AttributeListener
    {
    public:
        AttributeListener();
        virtual ~AttributeListener() = default;

        void addToProcessor (Processor&, std::span<const int> attributeIndexes, dispatch::DispatchType);
        void removeFromProcessor (Processor&);

        virtual void onAttributeUpdate (Processor*, std::uint16_t attributeIndex) = 0;

    private:
        dispatch::library::ProcessorHandler::AttributeListener connection;
    };

    /** Hears sendOtherChangeMessage() on the message thread: one slot, or all of them for slot 0. */
    class OtherListener
    {
    public:
        OtherListener (Processor*, int slot);
        virtual ~OtherListener() = default;

        virtual void otherChange (Processor*) = 0;

    private:
        dispatch::library::ProcessorHandler::OtherChangeListener connection;
    };

    Processor (MainController*, const juce::String& id, int numVoices);
    ~Processor() override;

    /** Deleting a module first closes the job gates of it and of every module inside it (see closeJobGates()), and only
        then runs its destructors, so that even the most derived one never meets a deferred job.
    */
    static void operator delete (Processor*, std::destroying_delete_t, std::size_t, std::align_val_t);

    //==============================================================================
    /** The id under which the module registry knows this class. */
    virtual juce::Identifier getType() const = 0;

    /** The registry's display name for the type, or else the type itself. */
    virtual juce::String getName() const;
    virtual juce::String getDescription() const = 0;
    virtual std::unique_ptr<ProcessorDocumentation> createDocumentation() const { return nullptr; }
    virtual juce::Colour getColour() const { return juce::Colour (0xff808080); }
    virtual juce::Path getSymbol() const { return {}; }

    const juce::String& getId() const noexcept { return id; }

    /** Null if the id is empty or has a character that an identifier may not have. */
    const juce::Identifier& getIDAsIdentifier() const noexcept { return idAsIdentifier; }
    void setId (const juce::String&);

    //==============================================================================
    virtual float getAttribute (int index) const = 0;
    virtual float getDefaultValue (int /*index*/) const { return 1.0f; }

    /** Stores the value and tells nobody. */
    virtual void setInternalAttribute (int index, float value) = 0;
    void setAttribute (int index, float value, juce::NotificationType);

    virtual juce::Identifier getIdentifierForParameterIndex (int index) const;
    virtual int getParameterIndexForIdentifier (const juce::Identifier&) const;
    virtual int getNumParameters() const { return parameterIds.size(); }

    /** The text that describes an attribute to the user, where its module gives one; empty otherwise. */
    juce::String getDescriptionForParameterIndex (int index) const;

    /** What notifications and automation address. A module with a scripted interface counts its controls. */
    virtual int getNumAttributes() const { return getNumParameters(); }

    /** Lets every attribute announce its changes. Call this whenever their number has grown. */
    void updateParameterSlots();

    //==============================================================================
    virtual void setBypassed (bool shouldBeBypassed, juce::NotificationType = juce::dontSendNotification);
    bool isBypassed() const noexcept { return bypassed; }

    virtual void prepareToPlay (double sampleRate, int samplesPerBlock);

    /** Both are -1 until the module is prepared. */
    double getSampleRate() const noexcept { return preparedSampleRate; }
    int getLargestBlockSize() const noexcept { return largestBlockSize; }
    int getVoiceAmount() const noexcept { return voiceAmount; }

    DisplayValues getDisplayValues() const noexcept;
    void setDisplayValues (DisplayValues) noexcept;
    void setOutputLevels (float left, float right) noexcept;
    float getOutputValue() const noexcept { return outL.load (std::memory_order_relaxed); }
    void setOutputValue (float value) noexcept { outL.store (value, std::memory_order_relaxed); }

    //==============================================================================
    virtual int getNumChildProcessors() const { return 0; }

    /** Null for an index out of range. The internal chains come first. */
    virtual Processor* getChildProcessor (int /*index*/) const { return nullptr; }
    virtual int getNumInternalChains() const { return 0; }

    /** Also makes each module below this one the parent of its children. */
    void setParentProcessor (Processor*);
    Processor* getParentProcessor() const noexcept { return parent.get(); }

    /** Hands the constrainer to every modulator chain below this module. */
    void setConstrainerForAllInternalChains (const FactoryType::Constrainer::Ptr&);

    /** A module is on air while the audio thread can reach it; only then do changes to it need the locks. */
    void setIsOnAir (bool);
    bool isOnAir() const noexcept { return onAir; }

    void setIsWaitingForDeletion();
    bool isWaitingForDeletion() const noexcept { return waitingForDeletion; }

    /** Shared with the deferred jobs made for this module. */
    std::shared_ptr<SafeFunctionCall::Gate> getJobGate() const noexcept { return jobGate; }

    /** Lets no deferred job for this module or one inside it start from now on, and waits for those that run on other
        threads. Deleting does this first; an owner that deletes under a lock which such a job may take, as the script
        lock, calls it before taking the lock. Not on the audio thread.
    */
    void closeJobGates();

    //==============================================================================
    juce::ValueTree exportAsValueTree() const override;

    /** A chain first rebuilds its modules. If it can't, no child's state is restored. */
    void restoreFromValueTree (const juce::ValueTree&) override;

    void setEditorState (int index, bool value);
    void setEditorState (const juce::Identifier&, const juce::var& value);
    bool getEditorState (int index) const;
    bool getEditorState (const juce::Identifier&) const;

    //==============================================================================
    // What the tree and the controller ask of modules whose classes they don't know.

    /** The module has joined a chain and the locks are released. A scripted module compiles here. */
    virtual void addedToChain() {}

    /** Every module of a preset exists now, so links between them can be made. */
    virtual void treeRestored() {}

    virtual bool hasScript() const { return false; }
    virtual void recompile() {}

    /** Reads the script's connected file again, if it has one, and compiles. */
    virtual void reloadScript() { recompile(); }

    /** Whether this module's scripted interface is the one that the plug-in's window shows and user presets store. */
    virtual bool isFrontInterface() const { return false; }

    /** The values of a scripted interface's controls; an invalid tree if there is no interface. */
    virtual juce::ValueTree exportScriptContent() const { return {}; }
    virtual void restoreScriptContent (const juce::ValueTree&) {}

    /** The id of the control at an index of the scripted interface; invalid if there is none. The control's attribute
        may go by another id, while a network takes the controls.
    */
    virtual juce::Identifier getScriptComponentId (int /*index*/) const { return {}; }

    /** The name under which the host knows an attribute, if it has one. */
    virtual juce::String getPluginParameterName (int /*index*/) const { return {}; }

    /** Connects hosted nodes to the controller's runtime sources, or disconnects them. */
    virtual void connectToRuntimeTargets (bool /*connect*/) {}

    //==============================================================================
    void addDeleteListener (DeleteListener*);
    void removeDeleteListener (DeleteListener*);

    /** Tells the delete listeners, the newest first, and forgets them. */
    void sendDeleteMessage();

    /** Has the views of this module's children refreshed on the message thread. Requests coalesce. False if this one was queued. */
    bool sendRebuildMessage (bool forceUpdate = true);
    bool isRebuildMessagePending() const noexcept;

    void addBypassListener (BypassListener*, dispatch::DispatchType);
    void removeBypassListener (BypassListener*);

    /** Slots 0 to 4 exist; what they mean is up to the module. */
    void sendOtherChangeMessage (int slot, dispatch::DispatchType = dispatch::DispatchType::async);

    dispatch::library::Processor& getDispatcher() noexcept { return dispatcher; }
    SafeChangeBroadcaster& getChangeBroadcaster() noexcept { return changeBroadcaster; }

protected:
    /** An attribute's id, and the text that describes it, if it has one. */
    struct ParameterId
    {
        ParameterId (const char* parameterId, const char* text = nullptr) : id (parameterId), description (text) {}

        const char* id;
        const char* description;
    };

    /** Appends attributes, in index order, and updates their slots. */
    void addParameterIds (std::initializer_list<ParameterId>);

    /** Forgets every attribute id and description, for a module that builds its list anew. */
    void clearParameterIds();
    void addEditorStates (std::initializer_list<const char*>);

    /** Writes an attribute under its parameter id. */
    void saveAttribute (juce::ValueTree&, int index) const;
    void loadAttribute (const juce::ValueTree&, int index, float valueIfMissing = 0.0f);

    /** Called, whatever the notification type, when a child has changed the way in which it is to be rendered. */
    virtual void childActivityChanged (Processor&) {}
    void announceActivityChange();

    juce::Array<juce::Identifier> parameterIds;

private:
    juce::StringArray parameterDescriptions; // by attribute index; may end before the ids do

    void rebuildChildViews (bool forceUpdate);

    juce::String id;
    juce::Identifier idAsIdentifier;
    const int voiceAmount;

    juce::Array<juce::Identifier> editorStateIds;
    juce::NamedValueSet editorStates;

    std::atomic<double> preparedSampleRate { -1.0 };
    std::atomic<int> largestBlockSize { -1 };
    std::atomic<float> inL { 0.0f }, outL { 0.0f }, inR { 0.0f }, outR { 0.0f };
    std::atomic<bool> bypassed { false }, onAir { false }, waitingForDeletion { false }, rebuildPending { false };
    const std::shared_ptr<SafeFunctionCall::Gate> jobGate = std::make_shared<SafeFunctionCall::Gate> (*this);

    dispatch::library::Processor dispatcher;
    SafeChangeBroadcaster changeBroadcaster;
    WeakListenerList<DeleteListener> deleteListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)
    juce::WeakReference<Processor> parent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace vexa
