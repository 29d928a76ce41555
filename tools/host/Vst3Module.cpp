/*
 * Opens a VST3 binary and drives its audio component directly through the SDK's interfaces. The
 * module opens the library, runs its entry function and takes the factory; an instance makes the
 * component from that factory, switches it on and processes stereo blocks in place. State passes
 * through a ByteStream and parameter values through BlockChanges, each made for a single call.
 * Instances run code from the library, so they must be gone before the module that made them.
 */
#include "host/Vst3Module.h"

#include "base/platform/Platform.h"
#include "host/Failure.h"
#include "host/HostedPlugin.h"
#include "host/StreamPosition.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace host
{
using namespace Steinberg;

namespace
{
// The SDK's interfaces are deleted through release(), never through a base pointer.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** Reads from bytes that it is given, and collects what is written to it. The sizes that it reports are true. */
class ByteStream final : public IBStream, public ISizeableStream
{
public:
    ByteStream() = default;
    ByteStream (const juce::MemoryBlock& source, int maxBytesPerRead) : bytes (source), bytesPerRead (maxBytesPerRead) {}

    // FUnknown is inherited twice here, once through each interface, so it is answered through
    // IBStream. Each cast must match the id asked for, as the two bases have different addresses.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        *object = nullptr;

        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *object = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);

        return *object != nullptr ? kResultOk : kNoInterface;
    }

    // Lives on the stack of the call that it is lent to.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The smallest of the request, the cap and what is left: with 8 bytes and a cap of 3,
        // repeated requests for 8 give 3, 3, 2 and then 0. Each answers kResultOk, so a component
        // has to go by the count and read on until it has everything.
        const auto count = (int32) juce::jlimit<int64> (0, std::min<int64> (numBytes, bytesPerRead), (int64) bytes.getSize() - position);
        if (count > 0)
            std::memcpy (buffer, bytes.begin() + position, (size_t) count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // Cuts the block at the position before appending, so what is written becomes its new end:
        // with 10 bytes and the position at 4, writing 3 leaves 7 bytes and the position at 7.
        bytes.setSize ((size_t) position);
        bytes.append (buffer, (size_t) std::max (0, numBytes));
        position = (int64) bytes.getSize();

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        return seekWithin ((int64) bytes.getSize(), position, offset, mode, result);
    }

    tresult PLUGIN_API tell (int64* result) override { return tellPosition (position, result); }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.getSize();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

    juce::MemoryBlock bytes;

private:
    int64 position = 0;
    int bytesPerRead = std::numeric_limits<int>::max();
};

/** The host's values for a block: one point for each parameter, at the block's start. They live on the stack of the
    call that they are lent to. */
class BlockChanges final : public Vst::IParameterChanges
{
public:
    // Fills the queues once and for all. getParameterData hands out pointers into the vector, so
    // it must not grow afterwards: that could move the queues and leave the pointers dangling.
    explicit BlockChanges (std::span<const Vst3Module::Instance::Change> changes)
    {
        for (const auto& change : changes)
            queues.emplace_back (change);
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        const auto known = FUnknownPrivate::iidEqual (iid, Vst::IParameterChanges::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
        *object = known ? static_cast<Vst::IParameterChanges*> (this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return juce::isPositiveAndBelow (index, (int32) queues.size()) ? &queues[(size_t) index] : nullptr;
    }

    // The list is only for the component to read: an attempt to add to it gets no queue and the
    // index -1.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = -1;
        return nullptr;
    }

private:
    class Queue final : public Vst::IParamValueQueue
    {
    public:
        explicit Queue (Vst3Module::Instance::Change c) : change (c) {}

        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            const auto known =
                FUnknownPrivate::iidEqual (iid, Vst::IParamValueQueue::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
            *object = known ? static_cast<Vst::IParamValueQueue*> (this) : nullptr;
            return known ? kResultOk : kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        Vst::ParamID PLUGIN_API getParameterId() override { return change.id; }
        int32 PLUGIN_API getPointCount() override { return 1; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = 0;
            value = change.value;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32& index) override
        {
            index = -1;
            return kResultFalse;
        }

    private:
        const Vst3Module::Instance::Change change;
    };

    std::vector<Queue> queues;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace

Vst3Module::Instance::Instance (IPluginFactory& factory, int maxBlockSize)
{
    PClassInfo info {};

    // Takes the first class of the audio effect category that can be created, passing over others
    // such as edit controllers. A class that can't be made leaves the component null, and the
    // search goes on.
    for (int32 index = 0; index < factory.countClasses() && component == nullptr; ++index)
        if (factory.getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        throw Failure ("the binary makes no audio component");

    // The processor is another interface of the same component, with a reference of its own that
    // the destructor releases.
    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

    // VST3 allows setupProcessing only while the component is inactive, so this comes before
    // setActive. The block size given here is the most samples that a later process call may
    // carry.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, 44100.0 };

    if (processor == nullptr || processor->setupProcessing (setup) != kResultOk)
        throw Failure ("the component can't be set up");

    // A bus that the host has not switched on is left out of the processing.
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->setActive (true);
    processor->setProcessing (true);
}

Vst3Module::Instance::~Instance()
{
    if (processor != nullptr)
    {
        // The constructor's steps in reverse: processing stops before the component is made
        // inactive, and terminate comes before the component's last release.
        processor->setProcessing (false);
        component->setActive (false);
        processor->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

// The buffer must have at least two channels and no more samples than the maxBlockSize that the
// instance was made with.
void Vst3Module::Instance::process (juce::AudioBuffer<float>& stereo, std::span<const Change> changes)
{
    BlockChanges values (changes);

    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    float* channels[] { stereo.getWritePointer (0), stereo.getWritePointer (1) };
    // Input and output share the same channel pointers, so the component's result replaces the
    // samples it was given.
    input.channelBuffers32 = output.channelBuffers32 = channels;

    Vst::ProcessData data;
    data.numSamples = stereo.getNumSamples();
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    // With no changes the component gets a null pointer rather than an empty list. The list is on
    // this stack frame, so it is valid only until process returns.
    data.inputParameterChanges = changes.empty() ? nullptr : &values;
    processor->process (data);
}

bool Vst3Module::Instance::setState (const juce::MemoryBlock& state, int bytesPerRead)
{
    ByteStream stream (state, bytesPerRead);
    return component->setState (&stream) == kResultTrue;
}

juce::MemoryBlock Vst3Module::Instance::getState()
{
    // Starts empty, and the component's writes build up the block. A component that writes nothing
    // gives an empty result.
    ByteStream stream;
    component->getState (&stream);
    return stream.bytes;
}

Vst3Module::Vst3Module() : file (vexa::platform::getVst3Binary (HostedPlugin::getBinary (Format::vst3)))
{
    using Entry = bool (*) (void*);

    if (! library.open (file.getFullPathName()))
        throw Failure ("can't open " + file.getFullPathName());

    const auto entry = reinterpret_cast<Entry> (library.getFunction ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactoryProc> (library.getFunction ("GetPluginFactory"));

    // The order matters, and each test stops the ones after it: the entry function runs only if
    // both functions were found, and the factory is asked for only once the entry function has
    // succeeded. The factory is stored within the condition itself.
    if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()) || (factory = getFactory()) == nullptr)
        throw Failure ("not a VST3 binary: " + file.getFullPathName());
}

Vst3Module::~Vst3Module()
{
    if (factory != nullptr)
    {
        // The factory's code is in the library, so it is released before ModuleExit runs, and the
        // library is closed last. A binary without a ModuleExit is simply closed.
        factory->release();

        if (const auto exit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
            exit();
    }

    library.close();
}
} // namespace host
