/*
 * Connects views to the provider of a script engine and looks up what that provider shows. A view
 * refers to its holder weakly, registers with it for rebuild and clear notices, and asks it for
 * the provider on every call, so it keeps no provider pointer that could go stale. Searches by
 * expression go down into nested entries under the debug lock, while searches by token look at
 * top-level objects only. The free functions make badges and text for lists and autocomplete.
 */
#include "base/debug/ApiProviderBase.h"

namespace vexa
{
ApiProviderBase::ApiComponentBase::ApiComponentBase (Holder* viewed) : holder (viewed)
{
    if (holder != nullptr)
        holder->registeredViews.add (this);
}

ApiProviderBase::ApiComponentBase::~ApiComponentBase()
{
    // The reference reads null if the holder went first. Otherwise the view leaves while weak
    // references to it still resolve, so remove() can match its address.
    if (holder != nullptr)
        holder->registeredViews.remove (this);
}

ApiProviderBase* ApiProviderBase::ApiComponentBase::getProvider() const { return holder != nullptr ? holder->getProvider() : nullptr; }

void ApiProviderBase::Holder::notifyProviderRebuilt()
{
    registeredViews.call ([] (ApiComponentBase& view) { view.providerWasRebuilt(); });
}

void ApiProviderBase::Holder::notifyProviderCleared()
{
    registeredViews.call ([] (ApiComponentBase& view) { view.providerWasCleared(); });
}

void ApiProviderBase::Holder::RepaintUpdater::handleAsyncUpdate()
{
    for (int i = 0; i < repaintTargets.size(); ++i)
        if (auto* target = repaintTargets.getReference (i).get())
            target->repaint();
}

void ApiProviderBase::Holder::removeRepaintTarget (juce::Component* target)
{
    repaintUpdater.repaintTargets.removeIf ([target] (const auto& entry) { return entry.get() == target; });
}

DebugInformationBase::Ptr ApiProviderBase::Holder::findEntry (const juce::String& expression)
{
    // A rebuild on another thread is waited for here, but a thread that holds the write lock is
    // also granted the read lock. The rebuild count catches that case: it is raised after the
    // write lock is taken and lowered before its release.
    const juce::ScopedReadLock lock (debugLock);

    if (auto* provider = getProvider(); provider != nullptr && ! isRebuildingDebugInformation())
        for (int i = 0; i < provider->countDebugEntries(); ++i)
            if (auto found = searchEntry (provider->getDebugEntry (i), expression))
                return found;

    return {};
}

// Takes no lock itself, so the caller must keep rebuilds out while it runs. An empty token finds
// nothing, and a hidden object is passed over even if its name matches.
DebugableObjectBase* ApiProviderBase::findDebugObject (const juce::String& token)
{
    for (int i = 0; token.isNotEmpty() && i < countDebugEntries(); ++i)
        if (const auto entry = getDebugEntry (i))
            if (auto* object = entry->getLiveObject(); object != nullptr && ! object->isHiddenFromCompletion())
                if (object->getObjectName().toString() == token || object->getExpressionName().toString() == token)
                    return object;

    return nullptr;
}

juce::String ApiProviderBase::getHoverText (const juce::String& token)
{
    // An object that overrides only getObjectName(), with "Console", gives "Console Console: ",
    // since kind and name both fall back to it and the value is empty.
    const auto* object = findDebugObject (token);
    return object != nullptr ? object->describeKind() + " " + object->describeName() + ": " + object->describeValue() : juce::String();
}

TypeBadge defaultTypeBadge (int type)
{
    static constexpr std::pair<char, juce::uint32> badges[] { { 'R', 0xffff0000 }, { 'V', 0xff00ffff }, { 'C', 0xffffff00 },
                                                              { 'I', 0xff0000ff }, { 'G', 0xff008000 }, { 'F', 0xff800080 },
                                                              { 'A', 0xffffa500 }, { 'F', 0xff800080 }, { 'N', 0xffffc0cb } };

    // The cast turns a negative type into a huge index, so -1 and 9 both fall back to entry 1, the
    // 'V'.
    const auto [letter, argb] = badges[(size_t) type < std::size (badges) ? type : 1];
    return { (juce::juce_wchar) letter, juce::Colour (argb).withBrightness (0.8f).withAlpha ((juce::uint8) 0x99) };
}

juce::String createMethodCallText (const juce::ValueTree& method, const juce::String& objectName)
{
    static constexpr std::pair<const char*, const char*> callbackSetters[] {
        { "setMouseCallback", "event" }, { "setLoadingCallback", "isPreloading" }, { "setTimerCallback", "" }, { "setPaintRoutine", "g" }
    };

    const auto name = method["name"].toString();

    for (const auto& [setter, parameter] : callbackSetters)
        if (name == setter)
            return objectName + "." + name + "(function(" + parameter + ")\n{\n\t\n});\n";

    // Nothing is put between name and arguments, so the "arguments" property must bring its own
    // brackets.
    return objectName + "." + name + method["arguments"].toString();
}

juce::AttributedString createMethodDescription (const juce::ValueTree& method, juce::Colour colour, const juce::Font& bold,
                                                const juce::Font& monospace)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredLeft);
    text.append (method["description"].toString(), bold.withHeight (14.0f), colour);

    if (const auto returnType = method["returnType"].toString(); returnType.isNotEmpty())
    {
        text.append ("\nReturn Type: ", bold.withHeight (14.0f), colour);
        text.append (returnType, monospace.withHeight (14.0f), colour.withAlpha (0.8f));
    }

    return text;
}
} // namespace vexa
