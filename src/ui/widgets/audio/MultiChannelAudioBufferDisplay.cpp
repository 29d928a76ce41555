/*
 * Shows a buffer's waveform with one draggable range on top, and turns clicks and drops into loads
 * of that buffer. Data comes in as snapshots: showContent() hands one to the thumbnail and then
 * calls updateRanges(), which places the area. A finished drag goes the other way, through
 * sampleAreaChanged() into the buffer's setRange(). The file browser and both kinds of drop end in
 * loadWithUndo(). The buffer is held weakly, so it may disappear first, and the display then
 * behaves as if it had none.
 */
#include "ui/widgets/audio/MultiChannelAudioBufferDisplay.h"

#include "compression/wavoc/VexaLosslessAudioFormat.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/PathFactory.h"
#include "ui/widgets/dialogs/WindowPrompts.h"

namespace vexa
{
namespace
{
// The 20 extra pixels are padding, so a text 80.3 pixels wide gets a label of 101.
int getLabelWidth (const juce::String& text) { return (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (text)) + 20; }

// Cuts after the last slash, backslash or closing brace, so "{A}drums/kick.wav" gives "kick.wav".
// With none of them the index is -1, and adding 1 keeps the whole text.
juce::String getFileName (const juce::String& reference) { return reference.substring (reference.lastIndexOfAnyOf ("\\/}") + 1); }
} // namespace

MultiChannelAudioBufferDisplay::MultiChannelAudioBufferDisplay()
{
    setColour (backgroundColourId, juce::Colour (0xff555555));
    setEditorLookAndFeel (new VexaAudioThumbnail::DefaultLookAndFeel(), true);
    setOpaque (true);

    // This area has to stay the first in the list, since updateRanges() and sampleAreaChanged()
    // use areas.getFirst() without a check.
    auto* area = areas.add (std::make_unique<SampleArea> (SampleArea::Type::Play, *this));
    area->setAreaEnabled (true);
    addAndMakeVisible (area);
    addAreaListener (this);
}

MultiChannelAudioBufferDisplay::~MultiChannelAudioBufferDisplay()
{
    if (connectedBuffer != nullptr)
        connectedBuffer->removeListener (this);
}

void MultiChannelAudioBufferDisplay::setEditedObject (ComplexDataUIBase* object)
{
    // Null or an object of another type fails the cast and leaves the present connection as it is.
    // To disconnect, pass null to connectToBuffer().
    if (auto* buffer = dynamic_cast<MultiChannelAudioBuffer*> (object))
        connectToBuffer (buffer);
}

void MultiChannelAudioBufferDisplay::setEditorLookAndFeel (juce::LookAndFeel* laf, bool takeOwnership)
{
    thumbnail.setLookAndFeel (laf);
    EditorBase::setEditorLookAndFeel (laf, takeOwnership);
}

void MultiChannelAudioBufferDisplay::connectToBuffer (MultiChannelAudioBuffer* buffer)
{
    // Null is let through even when nothing is connected, so that the display is emptied after its
    // buffer has been deleted.
    if (buffer != nullptr && buffer == connectedBuffer)
        return;

    if (connectedBuffer != nullptr)
        connectedBuffer->removeListener (this);

    connectedBuffer = buffer;

    // Listening comes first, so that a load on another thread cannot slip between the two.
    if (buffer != nullptr)
        buffer->addListener (this);

    showContent();
}

void MultiChannelAudioBufferDisplay::setShowLoop (bool shouldShow)
{
    showLoop = shouldShow;
    repaint();
}

void MultiChannelAudioBufferDisplay::setShowFileName (bool shouldShow)
{
    showFileName = shouldShow;
    repaint();
}

void MultiChannelAudioBufferDisplay::setItemDragOver (bool isOver)
{
    itemDragOver = isOver;
    repaint();
}

juce::String MultiChannelAudioBufferDisplay::getCurrentFileReference() const
{
    const auto reference = connectedBuffer != nullptr ? connectedBuffer->toBase64String() : juce::String();
    // A reference of "-1" counts as no file, so no name is drawn for it.
    return reference == "-1" ? juce::String() : reference;
}

bool MultiChannelAudioBufferDisplay::isAudioFile (const juce::String& path)
{
    // The text of a dragged item can be anything, and juce::File asserts on a path that is not
    // absolute, so this is tested before a File is made.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The format manager takes ownership of the format. Only the extension is compared below; the
    // file is not opened.
    formats.registerFormat (new wavoc::VexaLosslessAudioFormat(), false);
    return formats.findFormatForFileExtension (juce::File (path).getFileExtension()) != nullptr;
}

auto MultiChannelAudioBufferDisplay::getSnapshot() const -> MultiChannelAudioBuffer::Snapshot
{
    if (auto* buffer = connectedBuffer.get())
        return buffer->getSnapshot();

    MultiChannelAudioBuffer::Snapshot nothing;
    // Both pointers share one empty buffer, so callers can ask for the sample count without
    // testing for null.
    nothing.wholeFile = nothing.rangeSamples = std::make_shared<juce::AudioBuffer<float>>();
    return nothing;
}

void MultiChannelAudioBufferDisplay::showContent()
{
    // One snapshot serves the whole method, so the channels, sample rate and loop shown belong to
    // the same state of the buffer.
    const auto now = getSnapshot();

    // A file still to be decoded shows as an empty one.
    if (connectedBuffer != nullptr)
        thumbnail.setBufferAndSampleRate (now.sampleRate, MultiChannelAudioBuffer::shareChannel (now.wholeFile, 0),
                                          MultiChannelAudioBuffer::shareChannel (now.wholeFile, 1));
    else
        thumbnail.setBuffer ({});

    // A loop equal to the range adds nothing and stays hidden; a range of 0 to 1000 with a loop of
    // 200 to 800 shows it. This runs for each new content, so a value set from outside lasts until
    // then.
    setShowLoop (connectedBuffer != nullptr && now.loopRange != now.range);
    updateRanges();
}

void MultiChannelAudioBufferDisplay::updateRanges (SampleArea* areaToSkip)
{
    // The range is stored even for the area to skip; the argument is passed on to the refresh of
    // the bounds alone.
    areas.getFirst()->setSampleRange (getSnapshot().range);
    refreshSampleAreaBounds (areaToSkip);
}

void MultiChannelAudioBufferDisplay::playbackPositionChanged (int position)
{
    const auto length = getSnapshot().range.getLength();
    // Sample 500 in a range of 2000 gives 0.25. An empty range gives 0, which hides the ruler and
    // avoids a division by zero.
    setPlaybackPosition (length > 0 ? (double) position / length : 0.0);
}

void MultiChannelAudioBufferDisplay::sampleAreaChanged (AudioDisplayComponent*, int)
{
    // The range of a file that is still to be decoded would have to wait for it.
    if (connectedBuffer != nullptr && ! getSnapshot().isWaitingForTheFile)
        connectedBuffer->setRange (areas.getFirst()->getSampleRange());
}

void MultiChannelAudioBufferDisplay::loadWithUndo (const juce::String& reference)
{
    if (const MultiChannelAudioBuffer::Ptr buffer = connectedBuffer.get())
    {
        // The guard must be made before undo is switched on, because it captures the earlier
        // setting at that moment. It puts it back on leaving the block, even if the load throws.
        const juce::ScopeGuard restore { [&, before = buffer->isUsingUndoForLoads()] { buffer->setUseUndoForLoads (before); } };
        buffer->setUseUndoForLoads (true);
        buffer->fromBase64String (reference);
    }
}

void MultiChannelAudioBufferDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto wantsBrowser = e.mods.isRightButtonDown() || e.mods.isCommandDown() || (loadWithLeftClick && e.mods.isLeftButtonDown());
    const auto provider = wantsBrowser && connectedBuffer != nullptr ? connectedBuffer->getProvider() : nullptr;

    if (provider == nullptr)
        return;

    const auto current = provider->normaliseReference (connectedBuffer->toBase64String());

    WindowPrompts::findFor (*this).chooseFile (
        { .title = "Load File",
          .wildcard = "*.wav;*.aif;*.aiff;*.WAV;*.AIFF;*.wavoc;*.flac;*.WAVOC;*.FLAC",
          .start = current.existsAsFile() ? current.getParentDirectory() : provider->getRootDirectory() },
        [display = SafePointer (this)] (std::optional<juce::File> file)
        {
            // The answer may come after the display has been deleted, hence the SafePointer. A
            // dismissed browser gives no file and changes nothing.
            if (file && display != nullptr)
                display.getComponent()->loadWithUndo (file->getFullPathName());
        });
}

void MultiChannelAudioBufferDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        loadWithUndo (files[0]);
}

void MultiChannelAudioBufferDisplay::itemDropped (const SourceDetails& details)
{
    // JUCE sends no itemDragExit() after a drop, so the frame would stay if it were not cleared
    // here.
    setItemDragOver (false);
    loadWithUndo (details.description.toString());
}

void MultiChannelAudioBufferDisplay::paint (juce::Graphics& g)
{
    // The component is declared opaque, so the whole area has to be filled.
    g.fillAll (findColour (backgroundColourId));

    if (itemDragOver)
    {
        g.setColour (palette::white (0x33));
        g.drawRect (getLocalBounds(), 2);
    }
}

void MultiChannelAudioBufferDisplay::paintOverChildren (juce::Graphics& g)
{
    auto* methods = getThumbnailMethods();
    const auto now = getSnapshot();
    const juce::String hint ("Drop audio file or Right click to open browser");

    // The hint is left out when it doesn't fit: a label of 280 pixels needs a display wider than
    // 290.
    if (methods != nullptr && now.rangeSamples->getNumSamples() == 0)
        if (const auto width = getLabelWidth (hint); width + 10 < getWidth())
            methods->drawThumbnailText (g, thumbnail, hint, getLocalBounds().withSizeKeepingCentre (width, 20).toFloat());

    AudioDisplayComponent::paintOverChildren (g);

    if (const auto name = getFileName (getCurrentFileReference()); methods != nullptr && showFileName && name.isNotEmpty())
    {
        const auto width = getLabelWidth (name);
        // Right-aligned with a margin of 5: in a display 400 wide, a label of 100 starts at 295.
        methods->drawThumbnailText (g, thumbnail, name, juce::Rectangle (getWidth() - width - 5, 5, width, 20).toFloat());
    }

    if (showLoop && connectedBuffer != nullptr)
        paintLoop (g, now);
}

void MultiChannelAudioBufferDisplay::paintLoop (juce::Graphics& g, const MultiChannelAudioBuffer::Snapshot& now) const
{
    const auto length = now.wholeFile->getNumSamples();

    if (length == 0)
        return;

    const auto loop = now.loopRange;
    // The loop is measured against the whole file, not the range. With 10000 samples on 500 pixels
    // the scale is 0.05, so a loop of 2000 to 8000 is drawn from 100 to 400.
    const auto scale = (float) getWidth() / (float) length;
    const auto start = (float) loop.getStart() * scale, end = (float) loop.getEnd() * scale;

    juce::Path flags;
    // Both flags point into the loop. The first starts one pixel later to sit beside its line, not
    // over it.
    flags.addTriangle (start + 1.0f, 0.0f, start + 11.0f, 0.0f, start + 1.0f, 10.0f);
    flags.addTriangle (end, 0.0f, end - 10.0f, 0.0f, end, 10.0f);

    g.setColour (palette::white (0x99));
    g.fillRect ((int) start, 0, 1, getHeight());
    g.fillRect ((int) end, 0, 1, getHeight());
    g.fillPath (flags);
    fillPathWithin (g, createIcon ("loop"), { start + 6.0f, 4.0f, 20.0f, 10.0f });
}
} // namespace vexa
