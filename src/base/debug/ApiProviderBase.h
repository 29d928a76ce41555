#pragma once

#include "base/async/SafeChangeBroadcaster.h"
#include "base/containers/WeakListenerList.h"
#include "base/debug/DebugInformation.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vexa
{
/** The letter and colour that mark an entry's type in a list. */
struct TypeBadge
{
    juce::juce_wchar letter;
    juce::Colour colour;
};

/** What a script engine shows of itself to the views that edit and inspect scripts. */
class ApiProviderBase
{
public:
    class Holder;

    /** A view of a holder's provider. Message thread. */
    class ApiComponentBase
    {
    public:
        explicit ApiComponentBase (Holder*);
        virtual ~ApiComponentBase();

        virtual void providerWasRebuilt() {}
        virtual void providerWasCleared() {}

        /** Null once the holder has gone. */
        ApiProviderBase* getProvider() const;

    private:
        const juce::WeakReference<Holder> holder;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ApiComponentBase)
    };

    /** Owns a provider, and outlives its recompiles. */
    class Holder
    {
    public:
        /** Held while the provider's entries are rebuilt. Those who walk them hold getDebugLock() for reading. */
        class ScopedDebugRebuild
        {
        public:
            explicit ScopedDebugRebuild (Holder& rebuilt) : holder (rebuilt), lock (rebuilt.debugLock) { ++holder.numRebuilds; }
            ~ScopedDebugRebuild() { --holder.numRebuilds; }

        private:
            Holder& holder;
            const juce::ScopedWriteLock lock;
        };

        /** Repaints its components on the message thread, once for any number of triggers in between. */
        class RepaintUpdater final : public juce::AsyncUpdater
        {
        public:
            void handleAsyncUpdate() override;

            /** Whole components; those that have gone are passed over. */
            juce::Array<juce::WeakReference<juce::Component>> repaintTargets;
        };

        virtual ~Holder() = default;

        virtual ApiProviderBase* getProvider() = 0;

        /** A child for each class, and below it one for each method, with "name", "arguments", "description", "returnType"
            and "typenumber". It may be empty.
        */
        virtual juce::ValueTree getApiDescription() const { return {}; }

        /** The height of the font of the editors of its scripts. */
        virtual float getEditorFontSize() const { return 15.0f; }

        /** Tells the open editors of its scripts that getEditorFontSize() has changed. */
        SafeChangeBroadcaster& getEditorFontBroadcaster() noexcept { return editorFontBroadcaster; }

        virtual void notifyProviderRebuilt();
        void notifyProviderCleared();

        juce::ReadWriteLock& getDebugLock() noexcept { return debugLock; }
        bool isRebuildingDebugInformation() const noexcept { return numRebuilds > 0; }

        RepaintUpdater& getRepaintUpdater() noexcept { return repaintUpdater; }

        /** Takes every reference to the component out of the repaint targets. */
        void removeRepaintTarget (juce::Component*);

        /** The provider's first entry with that code expression. Null if there is none, or from within a rebuild. */
        DebugInformationBase::Ptr findEntry (const juce::String& expression);

    private:
        friend class ApiComponentBase;

        juce::ReadWriteLock debugLock;
        std::atomic<int> numRebuilds { 0 };
        SafeChangeBroadcaster editorFontBroadcaster { "Editor Font" };
        WeakListenerList<ApiComponentBase> registeredViews;
        RepaintUpdater repaintUpdater;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    virtual ~ApiProviderBase() = default;

    virtual int countDebugEntries() const = 0;

    /** Null for an index out of range. */
    virtual DebugInformationBase::Ptr getDebugEntry (int index) = 0;

    virtual TypeBadge getTypeBadge (int /*type*/) const { return { 'U', juce::Colours::white }; }

    /** The first top-level object whose type or expression is the token. */
    virtual DebugableObjectBase* findDebugObject (const juce::String& token);
    virtual juce::String getHoverText (const juce::String& token);
};

TypeBadge defaultTypeBadge (int type);

/** The code that the autocomplete inserts for a method of the API description. */
juce::String createMethodCallText (const juce::ValueTree& method, const juce::String& objectName);

/** The method's description and return type, in the given faces at height 14. */
juce::AttributedString createMethodDescription (const juce::ValueTree& method, juce::Colour, const juce::Font& bold,
                                                const juce::Font& monospace);
} // namespace vexa
