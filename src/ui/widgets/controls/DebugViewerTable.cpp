/*
 * Keeps a maker for each object name in one map behind a mutex, and has the matching maker build a
 * viewer on request.
 */
#include "ui/widgets/controls/DebugViewerTable.h"

namespace vexa
{
DebugViewerTable& DebugViewerTable::getInstance()
{
    // Built on the first call; C++ makes other threads that arrive meanwhile wait until it is
    // ready.
    static DebugViewerTable table;
    return table;
}

void DebugViewerTable::registerViewer (const juce::Identifier& objectName, Maker maker)
{
    const std::lock_guard guard (lock);
    makers[objectName.toString()] = std::move (maker);
}

void DebugViewerTable::unregisterViewer (const juce::Identifier& objectName)
{
    const std::lock_guard guard (lock);
    makers.erase (objectName.toString());
}

bool DebugViewerTable::hasViewer (const juce::Identifier& objectName) const
{
    const std::lock_guard guard (lock);
    return makers.count (objectName.toString()) > 0;
}

std::unique_ptr<juce::Component> DebugViewerTable::createViewer (DebugableObjectBase& object, const juce::String& codeExpression,
                                                                 ApiProviderBase::Holder* holder) const
{
    // A copy, so that another thread may replace or unregister the maker while this one is
    // running. It stays empty for an unknown name, which gives null below.
    Maker maker;

    {
        // The maker runs outside the lock, so that it may itself ask the table.
        const std::lock_guard guard (lock);

        if (const auto found = makers.find (object.getObjectName().toString()); found != makers.end())
            maker = found->second;
    }

    return maker != nullptr ? maker (object, codeExpression, holder) : nullptr;
}
} // namespace vexa
