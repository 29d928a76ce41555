/*
 * Gives scripts objects that stand for tables, slider packs, audio files and ring buffers kept by
 * a data holder. An object refers to its data by kind and index: attach() looks the data up and
 * listens to its updater, detach() stops listening, and linkTo() does both around a change of the
 * slot. The constructors register the script methods by name, and many of these reach the data
 * through with(), naming the type they expect. Changes come back through handleEvent(), which
 * hands them to the callbacks that the script has set.
 */
#include "scripting/objects/ComplexDataReferences.h"

#include "scripting/graphics/PathObject.h"

#include "core/controller/MainController.h"
#include "data/SliderPackData.h"
#include "data/Table.h"
#include "data/VariantBuffer.h"
#include "data/audio/MultiChannelAudioBuffer.h"
#include "data/ring/SimpleRingBuffer.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace vexa::ScriptingObjects
{
using Base = ScriptComplexDataReferenceBase;

juce::var createComplexDataReference (ScriptHost* owner, Base::DataType type, int index, plyx::ExternalDataHolder* holder)
{
    // The cases use the same dataType constants that the constructors pass to the base, so the
    // object's kind matches the type asked for. A type without a case gives a void var.
    switch (type)
    {
        case ScriptTableData::dataType: return new ScriptTableData (owner, index, holder);
        case ScriptSliderPackData::dataType: return new ScriptSliderPackData (owner, index, holder);
        case ScriptAudioFile::dataType: return new ScriptAudioFile (owner, index, holder);
        case ScriptRingBuffer::dataType: return new ScriptRingBuffer (owner, index, holder);
        default: return {};
    }
}

// Without a holder of its own, the reference uses the owner if that is one. Otherwise the holder
// stays null, attach() finds no data, and the object exists without any.
Base::ScriptComplexDataReferenceBase (ScriptHost* owner, DataType type, int slot, plyx::ExternalDataHolder* slotHolder)
    : ConstScriptingObject (owner),
      kind (type),
      index (slot),
      holder (slotHolder != nullptr ? slotHolder : dynamic_cast<plyx::ExternalDataHolder*> (owner))
{
    attach();
}

// The listener is a member, so the updater must forget it before it is destroyed.
Base::~ScriptComplexDataReferenceBase() { detach(); }

void Base::attach()
{
    // Looked up afresh on each attach, because linking may have put other data in the slot.
    data = holder != nullptr ? holder->getComplexBaseType (kind, index) : nullptr;

    if (data != nullptr)
        data->getUpdater().addEventListener (&listener);
}

// Works on the data that attach() last found and leaves the pointer as it is. So it has to run
// before the slot changes, and be followed by attach() or the end of the object.
void Base::detach()
{
    if (data != nullptr)
        data->getUpdater().removeEventListener (&listener);
}

juce::String Base::describeName() const { return "Script" + plyx::ExternalData::getDataTypeName (kind); }

void Base::addSharedMethods()
{
    // The table, slider pack and audio file constructors call this. The ring buffer's does not, so
    // these four methods are not registered there.
    addMethod ("setDisplayCallback", [] (Base& r, const juce::var& function) { r.setCallback (r.displayCallback, function); });
    addMethod ("setContentCallback", [] (Base& r, const juce::var& function) { r.setCallback (r.contentCallback, function); });
    addMethod<&Base::linkTo> ("linkTo");

    addMethod ("getCurrentlyDisplayedIndex", [] (Base& r)
               { return r.with<ComplexDataUIBase> ([] (auto& object) { return object.getUpdater().getLastDisplayValue(); }); });
}

void Base::setCallback (WeakCallbackHolder& callback, const juce::var& function)
{
    // Anything that is not callable is ignored, and a callback set earlier stays in place.
    if (! isCallableObject (function))
        return;

    // Held until the new holder is fully set up, so that handleEvent() on another thread never
    // copies one that is half done. The settings follow the assignment because it replaces the
    // whole holder. The 1 is the number of arguments, which matches callWithOneArg().
    const juce::ScopedLock lock (callbackLock);
    callback = WeakCallbackHolder (getScriptHost(), this, function, 1);
    callback.holdCallableStrongly();
    callback.setSourceObject (this);
    callback.registerCallSource (this, "onComplexDataEvent");
}

// A DisplayIndex event goes to the display callback, and any other type to the content callback.
// Where the owner is not a JavascriptProcessor, the test for audio rendering is passed over and
// the event goes on.
void Base::handleEvent (ComplexDataUIUpdaterBase::EventType type, const juce::var& value)
{
    // The audio thread's calls would be dropped, so it is spared making them.
    if (const auto* script = getScriptProcessor<JavascriptProcessor>();
        script != nullptr && script->getScriptController().isInsideAudioRendering())
        return;

    // Called on a copy, since before the first block the function runs at once, and may set another.
    const auto callback = [&]
    {
        // The lock covers the copying only. The function then runs without it, so a slow callback
        // does not hold up a thread that sets one or tells of a change.
        const juce::ScopedLock lock (callbackLock);
        return type == ComplexDataUIUpdaterBase::EventType::DisplayIndex ? displayCallback : contentCallback;
    }();

    // The queued call finds out whether the function still lives: a compilation may be ending its engine on the scripting
    // thread while another thread tells of a change.
    if (callback.wasMadeWithFunction())
        callback.callWithOneArg (value);
}

void Base::linkTo (const juce::var& value)
{
    // Null both for a value that is no object and for an object of some other class.
    const auto* other = objectAs<Base> (value);

    if (other == nullptr)
        return reportSoftError ("Not a data object");

    if (other->kind != kind)
        return reportSoftError ("Type mismatch");

    // Checked before anything is detached, so a missing holder, or a source slot without data,
    // leaves this reference as it was. Nothing is reported.
    if (holder == nullptr || other->holder == nullptr || other->holder->getComplexBaseType (kind, other->index) == nullptr)
        return;

    // The order matters: once the slot is linked, attach() overwrites the data pointer, and a
    // listener still registered with the old data could no longer be removed through it.
    detach();
    // The source index comes before the own one. A reference to slot 0 that links to a reference
    // to slot 2 passes 2, then 0.
    holder->linkTo (kind, *other->holder, other->index, index);
    attach();
}

//==============================================================================
ScriptTableData::ScriptTableData (ScriptHost* owner, int slot, plyx::ExternalDataHolder* slotHolder)
    : Base (owner, dataType, slot, slotHolder)
{
    addSharedMethods();
    addMethod<&ScriptTableData::setTablePointsFromArray> ("setTablePointsFromArray");
    addMethod ("reset", [] (Base& r) { r.with<Table> ([] (Table& table) { table.reset(); }); });
    addMethod ("addTablePoint", [] (Base& r, float x, float y) { r.with<Table> ([&] (Table& table) { table.addTablePoint (x, y); }); });
    addMethod ("getTablePointsAsArray",
               [] (Base& r) { return r.with<Table> ([] (Table& table) { return table.getTablePointsAsVarArray(); }); });

    addMethod ("setTablePoint", [] (Base& r, int point, float x, float y, float curve)
               { r.with<Table> ([&] (Table& table) { table.setTablePoint (point, x, y, curve); }); });

    addMethod ("getTableValueNormalised",
               [] (Base& r, double input) {
                   // The lookup is given a notification type as well as the input. It is the
                   // asynchronous one, so listeners are not called from inside the script's own
                   // call.
                   return r.with<SampleLookupTable> ([&] (auto& table)
                                                     { return table.getInterpolatedValue (input, juce::sendNotificationAsync); });
               });
}

void ScriptTableData::setTablePointsFromArray (const juce::var& list)
{
    if (objectDeleted() || ! list.isArray())
        return;

    // Points are gathered here first, so the table is not touched until the list has been read and
    // counted.
    juce::Array<Table::GraphPoint> points;

    for (const auto& element : *list.getArray())
    {
        // An element that is not an array is skipped and does not count towards the two points
        // needed.
        if (const auto* numbers = element.getArray())
        {
            if (numbers->size() != 3)
                reportSoftError ("Illegal table point array (must be 3 elements)");

            // Clamps position, height and curve alike to 0 to 1: [2, -1, 0.5] is read as (1, 0,
            // 0.5). Array's index operator gives an empty var for a position past the end, which
            // reads as 0.
            const auto read = [numbers] (int position) { return std::clamp ((float) (*numbers)[position], 0.0f, 1.0f); };
            points.add ({ read (0), read (1), read (2) });
        }
    }

    if (points.size() < 2)
        return reportSoftError ("You need at least 2 table points");

    // The first and last points in list order are moved to the edges, and keep their y and curve.
    // Points at x 0.2 and 0.9 end up at 0 and 1. The check above ensures that these are two
    // different points.
    points.getReference (0).x = 0.0f;
    points.getReference (points.size() - 1).x = 1.0f;
    with<Table> ([&] (Table& table) { table.setGraphPoints (points); });
}

//==============================================================================
ScriptSliderPackData::ScriptSliderPackData (ScriptHost* owner, int slot, plyx::ExternalDataHolder* slotHolder)
    : Base (owner, dataType, slot, slotHolder)
{
    using Self = ScriptSliderPackData;
    using Pack = SliderPackData;

    addSharedMethods();
    addMethod<&Self::getAssignedValue> ("getValue");
    // Plain and undoable methods come in pairs that share one function and differ in the last
    // flag.
    addMethod ("setValue", [] (Self& r, int slider, float value) { r.setValue (slider, value, false); });
    addMethod ("setValueWithUndo", [] (Self& r, int slider, float value) { r.setValue (slider, value, true); });
    addMethod ("setAllValues", [] (Self& r, const juce::var& values) { r.setAllValues (values, false); });
    addMethod ("setAllValuesWithUndo", [] (Self& r, const juce::var& values) { r.setAllValues (values, true); });
    addMethod ("setAssignIsUndoable", [] (Self& r, bool isUndoable) { r.assignIsUndoable = isUndoable; });
    addMethod ("getNumSliders", [] (Self& r) { return r.with<Pack> ([] (Pack& pack) { return pack.getNumSliders(); }); });
    addMethod ("getDataAsBuffer", [] (Self& r) { return r.with<Pack> ([] (Pack& pack) { return pack.getDataArray(); }); });
    addMethod ("toBase64", [] (Self& r) { return r.with<Pack> ([] (Pack& pack) { return pack.toBase64(); }); });
    addMethod ("fromBase64", [] (Self& r, const juce::String& text) { r.with<Pack> ([&] (Pack& pack) { pack.fromBase64 (text); }); });

    // Caps the count at maxScriptArraySize, which is 16777216, so a script cannot ask for a pack
    // of any size it likes.
    addMethod ("setNumSliders",
               [] (Self& r, int count) { r.with<Pack> ([&] (Pack& pack) { pack.setNumSliders (std::min (count, maxScriptArraySize)); }); });

    // The store holds as many sliders as asked for, so that a longer pack is not cut short without a word.
    addMethod ("setUsePreallocatedLength", [] (Self& r, int length)
               { r.with<Pack> ([&] (Pack& pack) { pack.setPreallocatedLength (std::clamp (length, 0, maxScriptArraySize)); }); });

    // A maximum below the minimum is raised to it: (5, 2) becomes 5 to 5, so the pack is not given
    // a reversed range.
    addMethod ("setRange", [] (Self& r, double min, double max, double stepSize)
               { r.with<Pack> ([&] (Pack& pack) { pack.setRange (min, std::max (min, max), stepSize); }); });
}

juce::var ScriptSliderPackData::getAssignedValue (int slider) const
{
    return with<SliderPackData> ([&] (auto& pack) { return (double) pack.getValue (slider); });
}

void ScriptSliderPackData::setValue (int slider, float value, bool withUndo)
{
    with<SliderPackData> ([&] (auto& pack) { pack.setValue (slider, value, juce::sendNotificationAsync, withUndo); });
}

void ScriptSliderPackData::setAllValues (const juce::var& source, bool withUndo)
{
    with<SliderPackData> (
        [&] (SliderPackData& pack)
        {
            juce::Array<float> values;

            // Three kinds of source are told apart. A buffer or an array brings its own number of
            // values, whatever the pack holds. Anything else is read as one number and repeated
            // for each slider, so 0.5 for a pack of 16 gives sixteen values of 0.5.
            if (const auto* buffer = VariantBuffer::fromVar (source))
                values.addArray (static_cast<const float*> (buffer->getSamples().data()), buffer->size());
            else if (const auto* elements = source.getArray())
                std::for_each (elements->begin(), elements->end(), [&] (const juce::var& element) { values.add ((float) element); });
            else
                values.insertMultiple (0, (float) source, pack.getNumSliders());

            // The pack gets the whole list in one call and not slider by slider.
            pack.setFromFloatArray (values, juce::sendNotificationAsync, withUndo);
        });
}

//==============================================================================
ScriptAudioFile::ScriptAudioFile (ScriptHost* owner, int slot, plyx::ExternalDataHolder* slotHolder)
    : Base (owner, dataType, slot, slotHolder)
{
    using File = MultiChannelAudioBuffer;

    addSharedMethods();
    addMethod<&ScriptAudioFile::setRange> ("setRange");
    addMethod<&ScriptAudioFile::getContent> ("getContent");
    addMethod ("loadFile", [] (Base& r, const juce::String& name) { r.with<File> ([&] (File& file) { file.fromBase64String (name); }); });
    // Counts the current range and not the whole file, so the answer follows setRange().
    addMethod ("getNumSamples", [] (Base& r) { return r.with<File> ([] (File& file) { return file.getCurrentRange().getLength(); }); });
    addMethod ("getSampleRate", [] (Base& r) { return r.with<File> ([] (File& file) { return file.getSampleRate(); }); });
    addMethod ("getCurrentlyLoadedFile", [] (Base& r) { return r.with<File> ([] (File& file) { return file.toBase64String(); }); });

    addMethod ("update", [] (Base& r)
               { r.with<File> ([] (File& file) { file.getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1); }); });
}

// For a file of 48000 samples, (-10, 60000) is cut to 0 to 48000. Where the end lies before the
// start it is raised to it, so (300, 100) gives the empty range at 300.
void ScriptAudioFile::setRange (int start, int end)
{
    with<MultiChannelAudioBuffer> (
        [&] (MultiChannelAudioBuffer& file)
        {
            // Positions count in the loaded file, so a range narrowed once can be widened again up to the file's end.
            start = std::max (start, 0);
            end = std::min (end, file.getTotalRange().getEnd());

            if (file.isEmpty() || start == end)
                file.fromBase64String ({});
            else
                file.setRange ({ start, std::max (start, end) });
        });
}

juce::var ScriptAudioFile::getContent() const
{
    juce::Array<juce::var> channels;

    with<MultiChannelAudioBuffer> (
        [&] (MultiChannelAudioBuffer& file)
        {
            // isNotEmpty() is asked first on each turn, so the range's samples are not touched for
            // an empty file. The script then gets an empty array, as it does if the function is
            // never run.
            for (int channel = 0; file.isNotEmpty() && channel < file.getRangeSamples()->getNumChannels(); ++channel)
                channels.add (file.getChannelBuffer (channel, false));
        });

    return channels;
}

//==============================================================================
ScriptRingBuffer::ScriptRingBuffer (ScriptHost* owner, int slot, plyx::ExternalDataHolder* slotHolder)
    : Base (owner, dataType, slot, slotHolder)
{
    addMethod<&ScriptRingBuffer::getReadBuffer> ("getReadBuffer");
    addMethod<&ScriptRingBuffer::getResizedBuffer> ("getResizedBuffer");
    addMethod<&ScriptRingBuffer::copyReadBuffer> ("copyReadBuffer");
    addMethod<&ScriptRingBuffer::setRingBufferProperties> ("setRingBufferProperties");
    addMethod ("setActive", [] (Base& r, bool isActive) { r.with<SimpleRingBuffer> ([&] (auto& ring) { ring.setActive (isActive); }); });
    addMethod<&ScriptRingBuffer::createPath> ("createPath");
}

// Always returns a path object, which stays as it was made if there is no ring buffer to draw
// from.
juce::var ScriptRingBuffer::createPath (const juce::var& area, const juce::var& sourceRange, double normalisedStartValue) const
{
    // A malformed array reads as an empty rectangle: nothing is reported.
    const auto readRectangle = [] (const juce::var& value)
    {
        auto ignored = juce::Result::ok();
        return ApiHelpers::getRectangleFromVar (value, &ignored);
    };

    const auto bounds = readRectangle (area);
    const auto range = readRectangle (sourceRange);
    const juce::ReferenceCountedObjectPtr<PathObject> path (new PathObject (getScriptHost()));

    if (const auto* ring = dynamic_cast<SimpleRingBuffer*> (getData()))
    {
        // Held from reading the length until the path is made, so that the sample range still fits
        // the buffer it is used on.
        const juce::ScopedLock lock (ring->getReadBufferLock());
        const auto numSamples = ring->getReadBuffer().getNumSamples();
        // The source rectangle is not an area: its width is the first sample, and its x and y are
        // the lowest and highest value. With x -3, y 0.5 and width 100 on 512 samples, the path
        // covers samples 100 to 512 and values -1 to 0.5. The lower limits are applied so that
        // neither range can be reversed.
        const auto start = std::min (std::max (0, (int) range.getWidth()), numSamples);
        const auto low = std::max (range.getX(), -1.0f);
        const auto high = std::max (low, std::min (range.getY(), 1.0f));
        path->setPath (ring->getPropertyObject()->createPath ({ start, numSamples }, { low, high }, bounds, normalisedStartValue));
    }

    // The returned var takes its own reference before the local pointer lets go, so the path
    // outlives this call.
    return path.get();
}

juce::var ScriptRingBuffer::getReadBuffer() const
{
    const auto channel = with<SimpleRingBuffer> ([] (auto& ring) { return ring.getReadChannel (0); });
    // An empty buffer stands in where there is no channel. getResizedBuffer() depends on this, as
    // it uses the result as a buffer straight away.
    return channel.isObject() ? channel : juce::var (new VariantBuffer());
}

juce::var ScriptRingBuffer::getResizedBuffer (int numSamples, const juce::var&) const
{
    // Must stay in scope for the whole method: source is only a view of the samples that this var
    // keeps alive.
    const auto whole = getReadBuffer();
    const auto source = VariantBuffer::fromVar (whole)->getSamples();

    if (numSamples < 1 || source.empty())
        return new VariantBuffer();

    // Here the script gets the read channel's own buffer object, and not a new one as for other
    // sizes.
    if ((size_t) numSamples == source.size())
        return whole;

    checkArraySize (numSamples);
    const VariantBuffer::Ptr resized (new VariantBuffer (numSamples));
    // The number of source samples for one result. From 1000 to 100 the step is 10, and a window
    // of 10 is reduced to one value. From 100 to 200 it is 0.5, so the window is 1 and samples are
    // repeated.
    const auto step = (double) source.size() / numSamples;
    const auto windowLength = step < 2.0 ? size_t (1) : (size_t) juce::roundToInt (step);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto start = (size_t) (i * step);
        // The window is cut where the source ends, so it cannot read past it. The result is the
        // middle between its extremes and not an average: a window reaching from -0.2 to 0.8 gives
        // 0.3.
        const auto [lowest, highest] = std::ranges::minmax (source.subspan (start, std::min (windowLength, source.size() - start)));
        resized->setSample (i, std::midpoint (lowest, highest));
    }

    return resized.get();
}

void ScriptRingBuffer::copyReadBuffer (const juce::var& target) const
{
    const auto* ring = dynamic_cast<SimpleRingBuffer*> (getData());

    if (ring == nullptr)
        return reportSoftError ("You need to pass in a Buffer object");

    // One lock spans the whole copy, so the channels belong to the same state of the ring buffer
    // and its size cannot change after it has been compared.
    const juce::ScopedLock lock (ring->getReadBufferLock());
    const auto& source = ring->getReadBuffer();

    const auto copyChannel = [&] (int channel, const juce::var& destination)
    {
        // A target must have exactly the ring buffer's length; it is neither resized nor partly
        // filled. memmove() allows for a target that shares memory with the source, and an empty
        // buffer is left out so that no null pointer reaches it.
        const auto* buffer = VariantBuffer::fromVar (destination);

        if (buffer == nullptr)
            reportSoftError ("Channel " + juce::String (channel + 1) + " is not a buffer");
        else if (buffer->size() != source.getNumSamples())
            reportSoftError ("size mismatch (" + juce::String (buffer->size()) + "). Expected: " + juce::String (source.getNumSamples()));
        else if (buffer->size() > 0)
            std::memmove (buffer->getSamples().data(), source.getReadPointer (channel), buffer->getSamples().size_bytes());
    };

    // A single buffer receives the first channel, however many the ring buffer has.
    if (VariantBuffer::fromVar (target) != nullptr)
        return copyChannel (0, target);

    // Compared before any channel is copied, which also keeps the channel index below within the
    // source. A target that is neither buffer nor array has size 0, so the loop does nothing.
    if (target.isArray() && target.size() != source.getNumChannels())
        return reportSoftError ("Illegal channel amount: " + juce::String (target.size())
                                + ". Expected: " + juce::String (source.getNumChannels()));

    for (int channel = 0; channel < target.size(); ++channel)
        copyChannel (channel, target[channel]);
}

void ScriptRingBuffer::setRingBufferProperties (const juce::var& properties)
{
    // Properties are handed over one at a time, in the order the object keeps them. A value that
    // is no dynamic object is ignored without a report.
    if (auto* object = properties.getDynamicObject())
        for (const auto& property : object->getProperties())
            with<SimpleRingBuffer> ([&] (auto& ring) { ring.setProperty (property.name, property.value); });
}
} // namespace vexa::ScriptingObjects
