// JUCE's VST2 hosting overruns the speaker arrangements of the free VST2 headers, so this calls the entry point itself.

#include "host/Failure.h"
#include "host/HostedPlugin.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

namespace host
{
namespace
{
// Drives a VST2 effect through its AEffect: function pointers carry audio and parameter values,
// and opcodes sent by dispatch carry the rest. The plug-in's own calls arrive in answerPlugin,
// which gets back to this object through effect->user.
class Vst2Plugin final : public HostedPlugin
{
public:
    explicit Vst2Plugin (const juce::File& file)
    {
        using EntryPoint = AEffect* (*) (audioMasterCallback);

        if (library.open (file.getFullPathName()))
            if (const auto entry = reinterpret_cast<EntryPoint> (library.getFunction ("VSTPluginMain")))
                effect = entry (answerPlugin);

        // A throw here skips the destructor, so effClose never goes to a null pointer or to
        // something that isn't an effect.
        if (effect == nullptr || effect->magic != kEffectMagic)
            throw Failure ("can't load " + file.getFullPathName());

        // Set before effOpen, so that calls the plug-in makes while opening already reach this
        // object.
        effect->user = this;
        dispatch (effOpen);
    }

    ~Vst2Plugin() override
    {
        // An effect that is still on is turned off first; after effClose it must not be used
        // again.
        release();
        dispatch (effClose);
    }

    Identity getIdentity() const override
    {
        // Major, minor and patch are packed with a byte for each of the lower two: 0x010203 reads
        // as 1.2.3.
        const auto code = (int) dispatch (effGetVendorVersion);
        const auto version = juce::String::formatted ("%d.%d.%d", code >> 16, (code >> 8) & 255, code & 255);
        const auto category = dispatch (effGetPlugCategory) == kPlugCategRoomFx ? "RoomFx" : "Effect";
        return { getText (effGetEffectName), getText (effGetVendorString), version, category, effect->numInputs, effect->numOutputs };
    }

    // The plug-in answers in samples, so 88200 at a rate of 44100 is 2 seconds.
    double getTailSeconds() const override { return (double) dispatch (effGetTailSize) / rate; }
    int getLatencySamples() const override { return effect->initialDelay; }

    juce::StringArray getParameterNames() const override
    {
        juce::StringArray names;

        for (int index = 0; index < effect->numParams; ++index)
            names.add (getText (effGetParamName, index));

        return names;
    }

    float getParameter (int index) const override { return effect->getParameter (effect, index); }
    juce::String getParameterText (int index) const override { return getText (effGetParamDisplay, index); }
    void setParameter (int index, float value) override { effect->setParameter (effect, index, value); }

    juce::MemoryBlock getState() override
    {
        void* data = nullptr;
        // Index 0 asks for the whole bank. The plug-in lends its own memory, which the returned
        // block copies.
        const auto size = dispatch (effGetChunk, 0, 0, &data);
        return { data, (size_t) size };
    }

    /** The chunk is lent for the call, as a workstation lends its own: the plug-in reads it and keeps nothing of it. */
    void setState (const juce::MemoryBlock& state) override
    {
        dispatch (effSetChunk, 0, (VstIntPtr) state.getSize(), const_cast<void*> (state.getData()));
    }

    void prepare (double sampleRate, int blockSize, bool offline) override
    {
        // Turned off first, so that rate and block size change while the effect is off and prepare
        // can be called repeatedly, as prepareSettled does.
        release();
        rate = sampleRate;
        isOffline = offline;
        dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch (effSetBlockSize, 0, blockSize);
        dispatch (effMainsChanged, 0, 1);
        dispatch (effStartProcess);
        isOn = true;
    }

    void release() override
    {
        // The exchange makes a second call do nothing. The two steps undo those of prepare in
        // reverse.
        if (std::exchange (isOn, false))
        {
            dispatch (effStopProcess);
            dispatch (effMainsChanged, 0, 0);
        }
    }

    void setRateWhileOn (double sampleRate, int blockSize) override
    {
        // No release here: the effect stays on while its rate changes. The rate is kept because
        // getTailSeconds divides by it.
        rate = sampleRate;
        dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch (effSetBlockSize, 0, blockSize);
    }

    void process (juce::AudioBuffer<float>& stereo) override
    {
        // The same pointers serve as input and output, so the block is replaced in place; it must
        // have two channels.
        float* channels[] { stereo.getWritePointer (0), stereo.getWritePointer (1) };
        effect->processReplacing (effect, channels, channels, stereo.getNumSamples());
    }

    std::unique_ptr<juce::Component> makeView() override { return std::make_unique<View> (*this); }

private:
    /** Lends the plug-in its native window as soon as it has one. */
    class View final : public juce::Component, private juce::Timer
    {
    public:
        explicit View (Vst2Plugin& owner) : plugin (owner)
        {
            takePluginSize();
            startTimerHz (30);
        }

        ~View() override
        {
            if (isOpen)
                plugin.dispatch (effEditClose);
        }

    private:
        void timerCallback() override
        {
            // A native window exists only once the component is on screen, so opening waits for
            // that, and is tried again on the next tick if the plug-in answers 0.
            if (! isOpen && isShowing())
                isOpen = plugin.dispatch (effEditOpen, 0, 0, getWindowHandle()) != 0;

            plugin.dispatch (effEditIdle);
            // Asked on every tick, so the view follows an editor that changes its size.
            takePluginSize();
        }

        void takePluginSize()
        {
            ERect* area = nullptr;
            plugin.dispatch (effEditGetRect, 0, 0, &area);

            if (area != nullptr)
                setSize (area->right - area->left, area->bottom - area->top);
        }

        Vst2Plugin& plugin;
        bool isOpen = false;
    };

    static VstIntPtr answerPlugin (AEffect* caller, int opcode, int index, VstIntPtr, void*, float value)
    {
        auto* self = caller != nullptr ? static_cast<Vst2Plugin*> (caller->user) : nullptr;
        // Loaded once, so that the null checks and the calls below use the same listener.
        auto* l = self != nullptr ? self->listener.load() : nullptr;

        if (opcode == audioMasterVersion)
            return kVstVersion;

        if (opcode == audioMasterGetCurrentProcessLevel)
            return self != nullptr && self->isOffline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;

        if (l != nullptr && opcode == audioMasterAutomate)
            l->parameterChanged (index, value);

        if (l != nullptr && (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit))
            l->gestureChanged (index, opcode == audioMasterBeginEdit);

        return 0;
    }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr number = 0, void* pointer = nullptr, float value = 0.0f) const
    {
        return effect->dispatcher (effect, opcode, index, number, pointer, value);
    }

    juce::String getText (int opcode, int index = 0) const
    {
        // Zeroed, so an opcode that writes nothing gives an empty string.
        char text[256] {};
        dispatch (opcode, index, 0, text);
        return juce::String::fromUTF8 (text);
    }

    // Unloaded by its own destructor, after the body of ~Vst2Plugin, so the plug-in's code is
    // still there for effClose.
    juce::DynamicLibrary library;
    AEffect* effect = nullptr;
    double rate = 44100.0;
    bool isOn = false;
    // Atomic because the plug-in may ask for the process level on another thread than the one in
    // prepare.
    std::atomic<bool> isOffline { false };
};
} // namespace

std::unique_ptr<HostedPlugin> loadVst2 (const juce::File& library) { return std::make_unique<Vst2Plugin> (library); }
} // namespace host
