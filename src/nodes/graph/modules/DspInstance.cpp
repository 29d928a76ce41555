/*
 * Runs one DSP module for a script, processing script buffers in place and fading between the
 * processed and the dry signal when the bypass changes. The expected order is construction,
 * initialiseModule(), prepareToPlay(), then processBlock(); errors reach the script as thrown
 * Strings. A lock keeps unload() from taking the module away, at destruction or before its library
 * closes, while a block is running. After that the object remains as an empty shell whose getters
 * return neutral values. Constants are read once into parallel arrays of name, value and module
 * index.
 */
#include "nodes/graph/modules/DspInstance.h"

#include "base/values/FloatSanitizers.h"
#include "core/controller/MainController.h"
#include "core/processors/Processor.h"
#include "core/services/log/DebugLogger.h"
#include "data/VariantBuffer.h"
#include "nodes/graph/modules/DspBaseObject.h"

#include <mutex>

namespace vexa
{
namespace
{
void sanitise (float* channel, int numSamples) noexcept { FloatSanitizers::sanitizeFloatArray ({ channel, (size_t) numSamples }); }
} // namespace

DspInstance::DspInstance (DspFactory& factory, const juce::String& name) : ConstScriptingObject (nullptr), moduleName (name), library (&factory)
{
    // A dynamic library can be closed while its instances live, so it has to be able to find them;
    // see unloadToRecompile().
    if (auto* dynamic = dynamic_cast<DynamicDspFactory*> (&factory))
        dynamic->addInstance (this);
}

DspInstance::~DspInstance()
{
    // Comes before the clear, because removeInstance() looks this object up through weak
    // references, which masterReference serves.
    unload();
    masterReference.clear();
}

void DspInstance::setProcessor (Processor* p)
{
    processor = p;
    // processBlock() treats a null logger as logging switched off, so an instance without a
    // processor or controller still runs.
    debugLogger = p != nullptr && p->getMainController() != nullptr ? &p->getMainController()->getDebugLogger() : nullptr;
}

void DspInstance::setInstanceId (const juce::String& text)
{
    // A name with a space, such as "my delay", isn't a valid identifier and leaves the id null.
    // The module itself is looked up by moduleName, which stays as given.
    instanceId = juce::Identifier::isValidIdentifier (text) ? juce::Identifier (text) : juce::Identifier();
}

// May be called repeatedly: the first call gives up the library, and later ones return at the null
// test. It waits on the lock for a block in progress, so the module isn't destroyed while
// processBlock() is inside it.
void DspInstance::unload()
{
    // Declared outside the locked scope, so that the reference is dropped after the lock is free.
    // If it is the last one, the library goes at that point, with the module already destroyed.
    DspFactory::Ptr leaving;

    {
        const std::scoped_lock sl (lock);

        if (library == nullptr)
            return;

        // No script buffer keeps pointing into the module's memory.
        for (auto& value : constantValues)
            if (auto* buffer = VariantBuffer::fromVar (value))
                buffer->detach();

        if (module != nullptr)
            library->destroyDspObject (module);

        module = nullptr;
        leaving = std::move (library);
    }

    // Done after the lock is released, so that this lock and the library's instanceLock aren't
    // held together here.
    if (auto* dynamic = dynamic_cast<DynamicDspFactory*> (leaving.get()))
        dynamic->removeInstance (this);
}

void DspInstance::initialiseModule()
{
    const std::scoped_lock sl (lock);

    // Any code but 0 stops here, the library's own codes included, so that no module is requested
    // from a library that didn't start up.
    if (auto* dynamic = dynamic_cast<DynamicDspFactory*> (library.get()); dynamic != nullptr && dynamic->getErrorCode() != 0)
        throw "Library is not correctly loaded. Error code: " + juce::String (dynamic->getErrorCode());

    module = library->createDspObject (moduleName);

    if (module == nullptr)
        throw "The module " + moduleName + " wasn't found in the Library.";

    // Added only now, so an instance whose module wasn't found offers no methods, and
    // readConstants() can count on a module.
    registerMethods();
    readConstants();
}

void DspInstance::registerMethods()
{
    addMethod<&DspInstance::processBlock> ("processBlock");
    addMethod ("prepareToPlay", [] (DspInstance& i, double sampleRate, int blockSize) { i.prepareToPlay (sampleRate, blockSize); });
    addMethod<&DspInstance::setParameter> ("setParameter");
    addMethod<&DspInstance::getParameter> ("getParameter");
    addMethod<&DspInstance::setStringParameter> ("setStringParameter");
    addMethod<&DspInstance::getStringParameter> ("getStringParameter");
    addMethod ("isBypassed", [] (DspInstance& i) { return i.isBypassed(); });
    addMethod<&DspInstance::setBypassed> ("setBypassed");
    addMethod<&DspInstance::getInfo> ("getInfo");
    addMethod<&DspInstance::getNumParameters> ("getNumParameters");
    addMethod<&DspInstance::getNumConstants> ("getNumConstants");
    addMethod<&DspInstance::getConstant> ("getConstant");
    addMethod<&DspInstance::getConstantId> ("getConstantId");
}

// Each constant is asked for as an integer, a float, a text and a buffer, in that order, and the
// first form that answers wins. The default integer form answers for indices below the parameter
// count: with 3 parameters and 4 constants, constants 0 to 2 become the values 0, 1 and 2, and
// constant 3 goes on to the other forms.
void DspInstance::readConstants()
{
    for (int i = 0; i < module->getNumConstants(); ++i)
    {
        char nameBuffer[DspBaseObject::maxConstantNameBytes] {};
        int nameLength = 0;
        module->getConstantName (i, nameBuffer, nameLength);

        juce::String name;

        // Stops at the reported length, at 64 bytes or at the first zero byte, whichever comes
        // first. The cast to unsigned char keeps bytes above 127 from turning into negative
        // character codes.
        for (int k = 0; k < std::min (nameLength, DspBaseObject::maxConstantNameBytes) && nameBuffer[k] != 0; ++k)
            name += (juce::juce_wchar) (unsigned char) nameBuffer[k];

        juce::var value;

        if (int integer = 0; module->getConstant (i, integer))
            value = integer;
        else if (float number = 0.0f; module->getConstant (i, number))
            value = number;
        else if (char text[DspBaseObject::maxConstantTextBytes] {}; [&]
                 {
                     // The text and buffer forms do their work inside the condition, so that a
                     // refusal moves on to the next form. That is why their branches are empty.
                     size_t size = 0;

                     if (! module->getConstant (i, text, size))
                         return false;

                     // A reported size above 512 is cut to what the buffer holds.
                     value = juce::String::fromUTF8 (text, (int) std::min (size, DspBaseObject::maxConstantTextBytes));
                     return true;
                 }())
        {
        }
        else if (float* data = nullptr; [&]
                 {
                     int size = 0;

                     if (! module->getConstant (i, &data, size))
                         return false;

                     // Points into the module's memory instead of copying it, so unload() has to
                     // detach it and prepareToPlay() has to point it anew.
                     value = juce::var (new VariantBuffer (data, size));
                     return true;
                 }())
        {
        }
        else
            continue;

        // A constant takes the first slot whose name is empty: constants without a name all share the first one
        // (its name stays empty), and the last of them stays.
        auto slot = constantNames.indexOf ({});

        // The three arrays grow together. Slots can drift from the module's numbering: if constant
        // 0 has a name and constant 1 answers in no form, constant 2 lands in slot 1, and
        // constantIndices[1] is 2.
        if (slot < 0 && constantNames.size() < maxConstants)
        {
            slot = constantNames.size();
            constantNames.add ({});
            constantValues.add ({});
            constantIndices.add (0);
        }

        // All maxConstants slots hold named constants, so this one is dropped.
        if (slot < 0)
            continue;

        constantNames.set (slot, name);
        constantValues.set (slot, value);
        constantIndices.set (slot, i);

        // A constant whose name isn't a valid identifier can't be reached by scripts as a member,
        // but its value remains available by slot through getConstant().
        if (name.isNotEmpty() && juce::Identifier::isValidIdentifier (name))
            addConstant (name, value);
    }
}

void DspInstance::prepareToPlay (double sampleRate, int blockSize)
{
    // Written so that a rate that is not a number is refused too.
    if (module == nullptr || blockSize <= 0 || ! (sampleRate > 0.0))
        return;

    const std::scoped_lock sl (lock);

    // Tested again, since unload() may have run while this call waited for the lock.
    if (module == nullptr)
        return;

    module->prepareToPlay (sampleRate, blockSize);

    // Two channels, because the bypass fade works on the first two. Preparing again with the same
    // block size allocates nothing here.
    if (bypassBuffer.getNumChannels() != 2 || bypassBuffer.getNumSamples() != blockSize)
        bypassBuffer.setSize (2, blockSize);

    preparedBlockSize = blockSize;

    // Modules may move their memory when they prepare.
    for (int i = 0; i < constantValues.size(); ++i)
        if (auto* buffer = VariantBuffer::fromVar (constantValues[i]))
        {
            float* data = nullptr;
            int size = 0;

            // constantIndices translates the slot into the module's number. The buffer object
            // stays the same, so a script that holds it sees the new memory.
            if (module->getConstant (constantIndices[i], &data, size))
                buffer->setExternalData (data, size);
        }

    // Set last: a call refused above leaves it as it was, so processBlock() goes on throwing until
    // one preparation has gone through.
    prepared = true;
}

void DspInstance::processBlock (const juce::var& data)
{
    // Tested ahead of the bypass, so a script that forgot to prepare gets the error even while
    // bypassed.
    if (! prepared)
        throw moduleName + ": prepareToPlay must be called before processing buffers.";

    auto* p = processor.get();
    const auto logging = debugLogger != nullptr && debugLogger->isLogging();

    if (logging)
        debugLogger->checkPriorityInversion (lock, p, instanceId.toString());

    const std::scoped_lock sl (lock);

    // A settled bypass leaves the buffers untouched. While a change is pending the call goes on,
    // because an array block still has to carry the fade.
    if (module == nullptr || (bypassed && ! bypassChanged))
        return;

    // Misuse is refused before anything is changed, so that an error leaves the instance and the buffers as they were.
    std::array<float*, maxChannels> channels {};
    int numChannels = 0, numSamples = 0;
    const auto isArray = data.isArray();

    if (const auto* array = data.getArray())
    {
        if (array->size() > maxChannels)
            throw juce::String ("processBlock can't take more than " + juce::String (maxChannels) + " buffers");

        for (const auto& element : *array)
        {
            auto* buffer = VariantBuffer::fromVar (element);

            if (buffer == nullptr)
                throw juce::String ("processBlock must be called on array of buffers");

            // The first buffer sets the length, and 512 samples followed by 256 are refused: the
            // module gets a single numSamples for all channels.
            if (numChannels > 0 && buffer->size() != numSamples)
                throw juce::String ("Buffer size mismatch");

            numSamples = buffer->size();
            channels[(size_t) numChannels++] = buffer->getSamples().data();
        }
    }
    else if (auto* buffer = VariantBuffer::fromVar (data))
    {
        numSamples = buffer->size();
        channels[0] = buffer->getSamples().data();
        numChannels = 1;
    }
    else
        throw juce::String ("Data Buffer is not valid");

    if (isArray && logging)
        debugLogger->logFailure (p, LogLocation::ScriptFXRendering, numChannels == 2, 165.0);

    // Reads the channels from 0 to numChecked - 1, so callers must not ask for more than
    // numChannels.
    const auto checkChannels = [&] (LogLocation location, int numChecked)
    {
        if (logging)
            for (int c = 0; c < numChecked; ++c)
                debugLogger->checkSampleData (p, location, c == 0, { channels[(size_t) c], (size_t) numSamples });
    };

    if (isArray && bypassChanged)
    {
        // The errors in this branch leave bypassChanged set, so the fade isn't lost but takes
        // place in the next array that is accepted.
        if (numChannels < 2)
            throw juce::String ("Array wasn't initialized correctly");

        // bypassBuffer holds only preparedBlockSize samples per channel: after preparing for 512,
        // a block of 1024 would be written past its end.
        if (numSamples > preparedBlockSize)
            throw juce::String ("processBlock got " + juce::String (numSamples) + " samples, more than the " + juce::String (preparedBlockSize)
                                + " it was prepared for");

        checkChannels (LogLocation::DspInstanceRendering, 2);

        // The dry signal is saved now, because the module overwrites the channels in place.
        for (int c = 0; c < 2; ++c)
        {
            sanitise (channels[(size_t) c], numSamples);
            bypassBuffer.copyFrom (c, 0, channels[(size_t) c], numSamples);
        }

        // Runs even on the way into bypass, since that fade starts from the module's output.
        module->processBlock (channels.data(), numChannels, numSamples);

        // Over one block, from the processed signal to the dry one, or back.
        const auto nowBypassed = bypassed.load();

        // The mix is built in bypassBuffer, which holds the dry signal, and then copied out. Going
        // into bypass, the dry gain rises from 0 to 1 while the processed gain falls from 1 to 0.
        // Halfway both are 0.5, so a dry 0.2 and a processed 0.8 give 0.5.
        for (int c = 0; c < 2; ++c)
        {
            bypassBuffer.applyGainRamp (c, 0, numSamples, nowBypassed ? 0.0f : 1.0f, nowBypassed ? 1.0f : 0.0f);
            bypassBuffer.addFromWithRamp (c, 0, channels[(size_t) c], numSamples, nowBypassed ? 1.0f : 0.0f, nowBypassed ? 0.0f : 1.0f);
            juce::FloatVectorOperations::copy (channels[(size_t) c], bypassBuffer.getReadPointer (c), numSamples);
        }

        checkChannels (LogLocation::DspInstanceRenderingPost, 2);
        // Cleared under the same lock that setBypassed() takes, so a new change can't slip in
        // between the fade and this line and be lost.
        bypassChanged = false;
        return;
    }

    // The output is checked before it is sanitised, so that what the module itself got wrong is reported.
    checkChannels (LogLocation::DspInstanceRendering, std::min (numChannels, 2));

    for (int c = 0; c < numChannels; ++c)
        sanitise (channels[(size_t) c], numSamples);

    module->processBlock (channels.data(), numChannels, numSamples);
    checkChannels (LogLocation::DspInstanceRenderingPost, std::min (numChannels, 2));

    for (int c = 0; c < numChannels; ++c)
        sanitise (channels[(size_t) c], numSamples);
}

void DspInstance::setParameter (int index, float value)
{
    // An index outside the range is ignored without an error: with 3 parameters, 3 and -1 do
    // nothing.
    if (module == nullptr || ! juce::isPositiveAndBelow (index, module->getNumParameters()))
        return;

    const std::scoped_lock sl (lock);

    // The module may have been unloaded while this call waited for the lock.
    if (module != nullptr)
        module->setParameter (index, value);
}

juce::var DspInstance::getParameter (int index) const
{
    return module != nullptr ? juce::var (module->getParameter (index)) : juce::var::undefined();
}

// The terminating zero isn't counted: "é" is one character and is passed with a length of 2.
void DspInstance::setStringParameter (int index, const juce::String& text)
{
    const std::scoped_lock sl (lock);

    // The length counts the bytes that the module reads, which is more than the characters for any text beyond ASCII.
    if (module != nullptr)
        module->setStringParameter (index, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String DspInstance::getStringParameter (int index) const
{
    if (module == nullptr)
        return {};

    size_t length = 0;
    // The text belongs to the module. It is copied by its length, so the returned String doesn't
    // depend on the module's memory afterwards.
    const auto* text = module->getStringParameter (index, length);
    return text != nullptr ? juce::String::fromUTF8 (text, (int) length) : juce::String();
}

// Only marks the change; processBlock() does the fade. The lock makes both flags change together
// as seen from a running block.
void DspInstance::setBypassed (bool shouldBeBypassed)
{
    const std::scoped_lock sl (lock);
    bypassed = shouldBeBypassed;
    bypassChanged = true;
}

juce::String DspInstance::getInfo() const
{
    if (module == nullptr)
        return "No module loaded";

    juce::String info;
    info << "Name: " << moduleName << "\n";
    info << "Parameters: " << module->getNumParameters() << "\n";

    for (int i = 0; i < module->getNumParameters(); ++i)
        info << "Parameter #" << i << ": current value: " << juce::String (module->getParameter (i)) << "\n";

    info << "\n" << "Constants: " << module->getNumConstants() << "\n";

    for (int i = 0; i < module->getNumConstants(); ++i)
        info << "Constant #" << i << ": " << constantNames[i] << " = " << constantValues[i].toString() << "\n";

    return info;
}

int DspInstance::getNumParameters() const { return module != nullptr ? module->getNumParameters() : 0; }
// The module's own count, which can exceed the number of stored slots: constants that answer in no
// form or find no free slot aren't kept.
int DspInstance::getNumConstants() const { return module != nullptr ? module->getNumConstants() : 0; }

// The index is a slot, not the module's number. Without a module the result is 0; for a slot that
// doesn't exist it is undefined.
juce::var DspInstance::getConstant (int index) const
{
    if (module == nullptr)
        return 0;

    return juce::isPositiveAndBelow (index, constantValues.size()) ? constantValues[index] : juce::var::undefined();
}

juce::String DspInstance::getConstantId (int index) const
{
    return module != nullptr && juce::isPositiveAndBelow (index, constantNames.size()) ? constantNames[index] : juce::String();
}

// A text subscript yields the constant's value, not its slot: if "Gain" holds 2, the result is 2,
// wherever it is stored. An unknown name gives -1, which setParameter() ignores.
int DspInstance::toIndex (const juce::var& subscript) const
{
    if (subscript.isString())
    {
        const auto slot = constantNames.indexOf (subscript.toString());
        return slot >= 0 ? (int) constantValues[slot] : -1;
    }

    return (int) subscript;
}
} // namespace vexa
