#pragma once

#include "base/async/LambdaBroadcaster.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vexa
{
/** A file that scripts include, shared by all of them and by its editors. */
class ExternalScriptFile final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ExternalScriptFile>;

    /** One line of a compiler's output, such as `0(12) : error C1008: undefined variable`. */
    struct RuntimeError
    {
        enum class Kind
        {
            Error = 0,
            Warning = 1,
            NoMessage = 2
        };

        explicit RuntimeError (const juce::String& line);

        Kind kind = Kind::NoMessage;
        juce::String source, message;
        int lineNumber = -1;
    };

    using RuntimeErrors = std::vector<RuntimeError>;

    explicit ExternalScriptFile (juce::String fileName) : name (std::move (fileName)) {}

    /** A full path, or the name of an embedded script. */
    const juce::String& getName() const noexcept { return name; }

    /** An empty file for an embedded script. */
    juce::File getFile() const;

    juce::CodeDocument& getFileDocument() noexcept { return document; }

    /** Replaces the errors, and tells the listeners on the calling thread. */
    void setRuntimeErrors (const juce::String& compilerOutput);
    RuntimeErrors getRuntimeErrors() const { return std::get<0> (errorBroadcaster.getLastValues()); }
    LambdaBroadcaster<RuntimeErrors>& getRuntimeErrorBroadcaster() noexcept { return errorBroadcaster; }

    /** What the last compilation had to say about this file. */
    juce::Result compileResult = juce::Result::ok();

private:
    const juce::String name;
    juce::CodeDocument document;
    LambdaBroadcaster<RuntimeErrors> errorBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalScriptFile)
};
} // namespace vexa
