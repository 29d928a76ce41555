#pragma once

#include "base/debug/ApiProviderBase.h"

namespace vexa
{
/** Mixed into a view of one script object. After a recompile it finds the object's successor by its expression. */
class ComponentForDebugInformation
{
public:
    ComponentForDebugInformation (DebugableObjectBase& shown, juce::String codeExpression, ApiProviderBase::Holder* providerHolder)
        : expression (std::move (codeExpression)), holder (providerHolder), object (&shown)
    {
    }

    virtual ~ComponentForDebugInformation() = default;

    /** Call this before using the object. */
    void refreshDebugObject()
    {
        if (object != nullptr || holder == nullptr)
            return;

        if (const auto entry = holder->findEntry (expression); entry != nullptr && (object = entry->getLiveObject()) != nullptr)
            onDebugObjectRebound();
    }

    juce::String getTitle() const { return (object != nullptr ? object->describeName() + ": " : juce::String()) + expression; }

protected:
    virtual void onDebugObjectRebound() {}

    /** Null once the holder has gone. */
    ApiProviderBase::Holder* getHolder() const { return holder.get(); }

    template <typename Type>
    Type* getObject() const
    {
        return dynamic_cast<Type*> (object.get());
    }

private:
    const juce::String expression;
    const juce::WeakReference<ApiProviderBase::Holder> holder;
    juce::WeakReference<DebugableObjectBase> object;
};
} // namespace vexa
