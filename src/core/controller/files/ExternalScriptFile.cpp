/*
 * Splits a compiler's text output into one structured error for each line and hands the whole list
 * to the listeners synchronously, so they have it before setRuntimeErrors() returns.
 */
#include "core/controller/files/ExternalScriptFile.h"

namespace vexa
{
ExternalScriptFile::RuntimeError::RuntimeError (const juce::String& line)
    : source (line.upToFirstOccurrenceOf ("(", false, false)), lineNumber (line.fromFirstOccurrenceOf ("(", false, false).getIntValue())
{
    auto pieces = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (")", false, false), ":", "");
    // For `0(12) : error C1008: undefined variable` the blank piece in front goes, leaving `error
    // C1008` and `undefined variable`. Without a second piece the message is empty and the kind
    // stays NoMessage.
    pieces.removeEmptyStrings();
    message = pieces[1].trim();

    if (message.isNotEmpty())
        kind = pieces[0].trim() == "warning" ? Kind::Warning : Kind::Error;
}

juce::File ExternalScriptFile::getFile() const { return juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File(); }

void ExternalScriptFile::setRuntimeErrors (const juce::String& compilerOutput)
{
    RuntimeErrors errors;

    for (const auto& line : juce::StringArray::fromLines (compilerOutput))
        errors.emplace_back (line);

    errorBroadcaster.sendMessage (juce::sendNotificationSync, std::move (errors));
}
} // namespace vexa
