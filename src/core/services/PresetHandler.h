#pragma once

#include "base/async/Prompts.h"

namespace vexa
{
class MainController;
}

/** The three small dialogs that the whole runtime uses. Any thread may open one; the answer comes on the message thread. */
namespace vexa::PresetHandler
{
using IconType = Prompts::Severity;

void showMessageWindow (MainController&, const juce::String& title, const juce::String& message, IconType = IconType::Info);
void showYesNoWindow (MainController&, const juce::String& title, const juce::String& message, IconType, Prompts::Reply<bool>);

/** For a background thread, which waits for the answer. If the thread is asked to exit meanwhile, the answer is no. */
bool waitForYesNo (MainController&, const juce::String& title, const juce::String& message, IconType = IconType::Question);

/** The answer is empty if the user cancels. */
void getCustomName (MainController&, const juce::String& typeName, const juce::String& message, Prompts::Reply<juce::String>);
} // namespace vexa::PresetHandler
