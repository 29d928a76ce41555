#pragma once

#include "ui/widgets/controls/ComponentForDebugInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vexa
{
/** The viewers that script objects open in the debugger, one maker for each object name (getObjectName()).
    The lower rooms give their objects no views of their own: the rooms that build the views register them here.
    Process-wide; any thread may register or ask, a maker is called on the message thread.
*/
class DebugViewerTable
{
public:
    /** Makes the viewer of an object, reached by the code expression through the holder after a recompile. Null for none. */
    using Maker = std::function<std::unique_ptr<juce::Component> (DebugableObjectBase&, const juce::String& codeExpression,
                                                                  ApiProviderBase::Holder*)>;

    static DebugViewerTable& getInstance();

    /** Replaces the maker of that name. */
    void registerViewer (const juce::Identifier& objectName, Maker);
    void unregisterViewer (const juce::Identifier& objectName);
    bool hasViewer (const juce::Identifier& objectName) const;

    /** The viewer that the maker of the object's name makes, or null. */
    std::unique_ptr<juce::Component> createViewer (DebugableObjectBase&, const juce::String& codeExpression,
                                                   ApiProviderBase::Holder*) const;

private:
    mutable std::mutex lock;
    std::map<juce::String, Maker> makers;
};
} // namespace vexa
