/*
 * Creates the edit controller that belongs to an already running component and ties the two
 * together. The constructor asks the component for the controller's class, makes and initialises
 * it, connects the pair and hands over the host's handler; the destructor undoes these steps in
 * reverse. A preset goes to the component first and, if taken, to the controller through a
 * ReadStream. The instance is kept by reference and is still used during destruction.
 */
#include "host/Vst3Controller.h"

#include "host/Failure.h"
#include "host/StreamPosition.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

namespace host
{
using namespace Steinberg;

namespace
{
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** Reads the bytes that it is given; writes nothing. */
class ReadStream final : public IBStream
{
public:
    explicit ReadStream (const juce::MemoryBlock& source) : bytes (source) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        const auto known = FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid);
        *object = known ? static_cast<IBStream*> (this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }

    // Lives on the stack of the call that it is lent to.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Asking past the end gives what is left and still succeeds: with 10 bytes and the
        // position at 8, a read of 4 copies 2, and the next reports 0. A reader learns of the end
        // from the count.
        const auto count = (int32) juce::jlimit<int64> (0, numBytes, (int64) bytes.getSize() - position);
        if (count > 0)
            std::memcpy (buffer, bytes.begin() + position, (size_t) count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;

        return kResultFalse;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        return seekWithin ((int64) bytes.getSize(), position, offset, mode, result);
    }

    tresult PLUGIN_API tell (int64* result) override { return tellPosition (position, result); }

private:
    // Refers to the caller's block without copying it, so the block must outlive the stream.
    const juce::MemoryBlock& bytes;
    int64 position = 0;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

template <typename Interface>
Interface* query (FUnknown& object)
{
    Interface* found = nullptr;
    // A successful queryInterface adds a reference, which whoever calls query must release.
    object.queryInterface (Interface::iid, reinterpret_cast<void**> (&found));
    return found;
}

/** Connects the two points each to the other, or takes them apart again. */
bool join (FUnknown& component, FUnknown& controller, bool connect)
{
    auto* one = query<Vst::IConnectionPoint> (component);
    auto* other = query<Vst::IConnectionPoint> (controller);
    // Both sides must offer a connection point. If just one does, nothing is connected, but the
    // reference to that one is still released below.
    const auto joined = one != nullptr && other != nullptr;

    if (joined)
    {
        if (connect)
        {
            one->connect (other);
            other->connect (one);
        }
        else
        {
            one->disconnect (other);
            other->disconnect (one);
        }
    }

    if (one != nullptr)
        one->release();

    if (other != nullptr)
        other->release();

    return joined;
}
} // namespace

Vst3Controller::Vst3Controller (Vst3Module& module, Vst3Module::Instance& in, Vst::IComponentHandler& handler) : instance (in)
{
    auto& component = instance.getComponent();
    TUID id {};

    if (component.getControllerClassId (id) != kResultOk
        || module.getFactory().createInstance (id, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr)
        throw Failure ("the binary makes no edit controller");

    if (controller->initialize (nullptr) != kResultOk)
    {
        // The destructor does not run for a constructor that throws, so the reference is dropped
        // here.
        controller->release();
        throw Failure ("the edit controller can't be initialised");
    }

    // Remembered so that the destructor takes apart only a pair that was joined.
    connected = join (component, *controller, true);
    controller->setComponentHandler (&handler);
}

Vst3Controller::~Vst3Controller()
{
    controller->setComponentHandler (nullptr);

    if (connected)
        join (instance.getComponent(), *controller, false);

    controller->terminate();
    controller->release();
}

bool Vst3Controller::loadPreset (const juce::MemoryBlock& state)
{
    // If the component refuses the bytes, the controller is not given them either, so the two
    // don't drift apart.
    if (! instance.setState (state))
        return false;

    setComponentState (state);
    return true;
}

void Vst3Controller::setComponentState (const juce::MemoryBlock& state)
{
    // What it answers says nothing: the SDK's own controller, that many build on, answers that it does not do this.
    ReadStream stream (state);
    controller->setComponentState (&stream);
}
} // namespace host
