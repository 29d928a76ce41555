#pragma once

#include "base/containers/WeakListenerList.h"

namespace vexa
{
/** Mixed into a component that offers a help text. It and its handler may be deleted in any order. */
class ComponentWithHelp
{
public:
    /** Knows all the components of a window that have help. */
    class GlobalHandler
    {
    public:
        virtual ~GlobalHandler() = default;

        void removeHelpComponent (ComponentWithHelp* component) { components.remove (component); }
        void forEachHelpComponent (const std::function<void (ComponentWithHelp&)>& function) const { components.call (function); }

    private:
        friend class ComponentWithHelp;
        WeakListenerList<ComponentWithHelp> components;

        JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalHandler)
    };

    explicit ComponentWithHelp (GlobalHandler* globalHandler) : handler (globalHandler)
    {
        if (globalHandler != nullptr)
            globalHandler->components.add (this);
    }

    virtual ~ComponentWithHelp()
    {
        if (handler != nullptr)
            handler->removeHelpComponent (this);
    }

private:
    const juce::WeakReference<GlobalHandler> handler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComponentWithHelp)
};
} // namespace vexa
