#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
/** How the controller reaches the plug-in around it. This base class stands for having no host. */
class HostLink
{
public:
    virtual ~HostLink() = default;

    virtual juce::AudioProcessor* getAudioProcessor() { return nullptr; }

    /** Audio thread. */
    virtual juce::AudioPlayHead* getHostPlayHead()
    {
        auto* processor = getAudioProcessor();
        return processor != nullptr ? processor->getPlayHead() : nullptr;
    }

    /** Tells the host the new value of a scripted control that is one of its parameters. Any thread. */
    virtual void setScriptedPluginParameter (const juce::Identifier& /*controlName*/, float /*value*/) {}

    /** Called on the message thread once a request to quit has let the voices end. */
    virtual void quit() { juce::MessageManager::getInstance()->stopDispatchLoop(); }
};
} // namespace vexa
