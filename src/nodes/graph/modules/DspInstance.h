#pragma once

#include "nodes/graph/modules/DspFactory.h"
#include "base/threads/SpinLock.h"
#include "scripting/language/objects/ObjectInterfaces.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexa
{
class DebugLogger;

/** The script object of one DSP module: "DspModule". A script prepares it, sets its parameters and has it process its
    own buffers, in place, also in processBlock on the audio thread, where nothing of it allocates or waits.

    Its spin lock serialises everything that changes or drives the module: the parameter, text and bypass setters,
    prepare, processing, and the release of the module. The getters and counts read the module without it.
    Element i of the instance (`module[i]`) is parameter i, and `module << buffers` processes them.
*/
class DspInstance final : public ConstScriptingObject, public AssignableObject, public BufferProcessingObject
{
public:
    static constexpr int maxChannels = 16;
    static constexpr int maxConstants = 64;

    DspInstance (DspFactory&, const juce::String& moduleName);
    ~DspInstance() override;

    juce::Identifier getObjectName() const override { return "DspModule"; }
    juce::String describeName() const override { return "DSP object"; }
    juce::String describeValue() const override { return moduleName; }

    void setProcessor (Processor*);
    void setInstanceId (const juce::String& text);

    /** Creates the module and registers the methods and constants. Throws a String if the library can't. */
    void initialiseModule();

    /** Destroys the module through its library under the lock, and lets go of the library. The instance then
        behaves as one without a module.
    */
    void unload();

    bool hasModule() const noexcept { return module != nullptr; }
    bool isPrepared() const noexcept { return prepared; }

    void prepareToPlay (double sampleRate, int blockSize);

    /** A buffer, or an array of up to 16 buffers of one length, one a channel. Throws a String on misuse. */
    void processBlock (const juce::var& data);

    void setParameter (int index, float value);
    juce::var getParameter (int index) const;
    void setStringParameter (int index, const juce::String& text);
    juce::String getStringParameter (int index) const;
    bool isBypassed() const noexcept { return bypassed; }
    void setBypassed (bool shouldBeBypassed);
    juce::String getInfo() const;
    int getNumParameters() const;
    int getNumConstants() const;
    juce::var getConstant (int index) const;
    juce::String getConstantId (int index) const;

    // AssignableObject
    void assign (int index, const juce::var& value) override { setParameter (index, (float) value); }
    juce::var getAssignedValue (int index) const override { return getParameter (index); }
    int toIndex (const juce::var& subscript) const override;

    // BufferProcessingObject
    void processBuffers (const juce::var& buffers) override { processBlock (buffers); }

private:
    void registerMethods();
    void readConstants();

    const juce::String moduleName;
    DspFactory::Ptr library;
    DspBaseObject* module = nullptr;
    juce::WeakReference<Processor> processor;
    DebugLogger* debugLogger = nullptr;
    juce::Identifier instanceId;

    /** The constants in their slots, and the module's index of the constant that each slot holds. */
    juce::StringArray constantNames;
    juce::Array<juce::var> constantValues;
    juce::Array<int> constantIndices;

    SpinLock lock;
    juce::AudioBuffer<float> bypassBuffer;
    std::atomic<bool> bypassed { false };
    bool bypassChanged = false, prepared = false;
    int preparedBlockSize = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspInstance)
};
} // namespace vexa
