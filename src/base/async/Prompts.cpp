/*
 * Logs messages and answers each question with an empty value through one helper, which posts the
 * reply instead of calling it inside the request.
 */
#include "base/async/Prompts.h"

#include <juce_events/juce_events.h>

namespace vexa
{
namespace
{
// Answer {} is false for a question, 0 for a menu, and nullopt for a text or a file.
template <typename Answer>
void decline (Prompts::Reply<Answer> reply)
{
    // An empty function, if posted, would throw once the message is delivered.
    if (reply)
        juce::MessageManager::callAsync ([reply = std::move (reply)] { reply (Answer {}); });
}
} // namespace

void Prompts::showMessage (const juce::String& title, const juce::String& text, Severity)
{
    juce::Logger::writeToLog (title + ": " + text);
}

void Prompts::askQuestion (const juce::String&, const juce::String&, Severity, Reply<bool> reply) { decline (std::move (reply)); }

void Prompts::askForText (const juce::String&, const juce::String&, const juce::String&, Reply<std::optional<juce::String>> reply)
{
    decline (std::move (reply));
}

void Prompts::chooseFromMenu (const juce::PopupMenu&, juce::Component*, Reply<int> reply) { decline (std::move (reply)); }

void Prompts::chooseFile (const FileRequest&, Reply<std::optional<juce::File>> reply) { decline (std::move (reply)); }
} // namespace vexa
