#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace host
{
enum class Format
{
    vst3,
    vst2
};

/** One instance of a built plug-in binary, as a workstation sees it. */
class HostedPlugin
{
public:
    struct Identity
    {
        juce::String name, maker, version, category;
        int numInputs = 0, numOutputs = 0;
    };

    /** Hears what the plug-in reports of its own parameter changes, on whichever thread it reports them. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void gestureChanged (int index, bool began) = 0;
        virtual void parameterChanged (int index, float value) = 0;
    };

    /** Loads the binary from the folder "plugins" beside this program's folder. Throws Failure. */
    static std::unique_ptr<HostedPlugin> load (Format);
    static juce::File getBinary (Format);

    virtual ~HostedPlugin() = default;

    virtual Identity getIdentity() const = 0;
    virtual double getTailSeconds() const = 0;

    /** The delay that the plug-in reports for its output, once it is on. */
    virtual int getLatencySamples() const = 0;

    virtual juce::StringArray getParameterNames() const = 0;
    virtual float getParameter (int index) const = 0;
    /** The value as the plug-in shows it, in the format's own call for it. */
    virtual juce::String getParameterText (int index) const = 0;
    virtual void setParameter (int index, float normalisedValue) = 0;
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** The plug-in's own bytes, without any format's envelope, so that either format reads what the other saved. */
    virtual juce::MemoryBlock getState() = 0;
    virtual void setState (const juce::MemoryBlock&) = 0;

    /** Turns the plug-in on at this rate, with blocks of at most this size. May be called again without a release in
        between. */
    virtual void prepare (double sampleRate, int blockSize, bool offline) = 0;
    virtual void release() = 0;

    /** Gives another rate and block size while the plug-in is on, without turning it off and on around them, as some
        hosts do though the formats ask them not to. */
    virtual void setRateWhileOn (double sampleRate, int blockSize) = 0;

    virtual void process (juce::AudioBuffer<float>& stereo) = 0;

    /** A component that shows the plug-in's window. It must go before the plug-in does. The window it is put in may be
        destroyed by others while it shows: the view is still released as usual. */
    std::unique_ptr<juce::Component> createView();

protected:
    virtual std::unique_ptr<juce::Component> makeView() = 0;

    std::atomic<Listener*> listener { nullptr };
};

std::unique_ptr<HostedPlugin> loadVst3 (const juce::File& bundle);
std::unique_ptr<HostedPlugin> loadVst2 (const juce::File& library);
} // namespace host
