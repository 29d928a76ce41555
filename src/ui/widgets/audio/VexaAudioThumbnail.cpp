/*
 * Traces audio into waveform shapes and paints them. New audio goes through setSource, which
 * raises latestRequest and asks for a rebuild; rebuildPaths packs what the work needs into a Job,
 * and runJob carries it out, at once for short audio or on the LoadingThread for long. The result
 * is a Drawing that is stored under the lock and then shown by paint. The request number ties it
 * together: work whose number is no longer the latest stops early and its result is dropped, so
 * old audio can't replace newer.
 */
#include "ui/widgets/audio/VexaAudioThumbnail.h"

#include "base/files/Decoding.h"
#include "base/threads/WorkerThread.h"
#include "data/VariantBuffer.h"
#include "ui/style/Palette.h"
#include "ui/style/PixelSnappedGraphics.h"

namespace vexa
{
namespace
{
/** Samples that stay where they are for as long as this is held. */
struct Channel
{
    thumbnail::Samples samples;
    // Null when the audio is sure to outlast its use, as in renderPreviewImage.
    VariantBuffer::Owner owner;
};

using Channels = std::vector<Channel>;

// Stops at the first value that is no buffer, so without a left channel the right one is ignored
// too. The result has at most two entries.
Channels holdChannels (const juce::var& left, const juce::var& right)
{
    Channels channels;

    for (const auto* value : { &left, &right })
    {
        VariantBuffer::Ptr buffer = VariantBuffer::fromVar (*value);

        if (buffer == nullptr)
            break;

        // Without an owner nothing would keep the samples alive once the caller is done with them,
        // so a copy that can be held takes their place.
        if (buffer->getOwner() == nullptr)
            buffer = VariantBuffer::copyOf (buffer->getSamples());

        channels.push_back ({ buffer->getSamples(), buffer->getOwner() });
    }

    return channels;
}

/** Nothing if it was stopped. A length beyond all reason, as a damaged header may claim, gives no channels. */
std::optional<std::array<juce::var, 2>> readChannels (juce::AudioFormatReader& reader, const thumbnail::ShouldStop& shouldStop)
{
    std::array<juce::var, 2> buffers { juce::var::undefined(), juce::var::undefined() };

    // Checked before the length is narrowed to an int and memory is taken for it. The undefined
    // values returned here become no channels in holdChannels.
    if (reader.lengthInSamples <= 0 || reader.lengthInSamples > (juce::int64) (maxDecodedSize / sizeof (float)) || reader.numChannels == 0)
        return buffers;

    const auto length = (int) reader.lengthInSamples, numChannels = (int) std::min (2u, reader.numChannels);
    std::array<float*, 2> samples {};

    for (size_t i = 0; i < (size_t) numChannels; ++i)
    {
        auto* buffer = new VariantBuffer (length);
        // The var shares ownership from here on, so the early return below frees the buffer. With
        // a mono file the second var stays undefined.
        buffers[i] = buffer;
        samples[i] = buffer->getSamples().data();
    }

    // Refers to the memory of the two buffers, so reading into it fills them without another copy.
    juce::AudioBuffer<float> target (samples.data(), numChannels, length);

    // Read in pieces so that a newer request is noticed soon. A length of 150000 gives pieces at
    // 0, 65536 and 131072, the last with 18928 samples.
    for (int start = 0, chunk = 65536; start < length; start += chunk)
    {
        if (shouldStop())
            return std::nullopt;

        reader.read (&target, start, std::min (chunk, length - start), start, true, true);
    }

    return buffers;
}

juce::Colour getDimmed (const VexaAudioThumbnail& view, int colourId, bool isEnabled)
{
    return view.findColour (colourId).withMultipliedAlpha (isEnabled ? 1.0f : 0.3f);
}
} // namespace

/** The channels, or a reader that will give them. The reader stays until one job has read it to the end. */
struct VexaAudioThumbnail::Source
{
    // Separate from channelsMutex, so that findNearestZeroCrossing need not wait while a long file
    // is read. Where both are held, this one is taken first.
    std::mutex mutex; ///< held while the reader is read
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::mutex channelsMutex; ///< held only to change or copy the channels
    Channels channels;

    Channels getChannels()
    {
        // The copy shares the owners, not the samples, so it stays valid when the channels are
        // replaced afterwards.
        const std::scoped_lock guard (channelsMutex);
        return channels;
    }
};

// A snapshot taken in rebuildPaths, so that the work never has to ask the component for its size,
// scale or options from another thread.
struct VexaAudioThumbnail::Job
{
    unsigned request;
    std::shared_ptr<Source> source;
    juce::Rectangle<float> area;
    float widthInPixels;
    RenderOptions options;
};

// Not changed once it is stored, so paint can use it without the lock. The display mode decides
// whether paths or downsampled is filled.
struct VexaAudioThumbnail::Drawing
{
    unsigned request = 0;
    Channels channels;
    std::array<juce::Path, 2> paths;
    std::array<std::vector<float>, 2> downsampled;
    bool useBars = false;
};

// Has room for one waiting job: a newer one replaces it, as only the latest result is shown.
class VexaAudioThumbnail::LoadingThread final : private WorkerThread
{
public:
    explicit LoadingThread (VexaAudioThumbnail& view) : WorkerThread ("Thumbnail Generator"), owner (view) { start (5); }
    // Stopped here, while the mutex and the waiting job that run uses still exist.
    ~LoadingThread() override { stop(); }

    void submit (Job job)
    {
        exchangeJob (std::move (job));
        wake();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // Taking the job empties the slot. One that is submitted during runJob is found on the
            // next pass, before the thread waits again.
            if (const auto job = exchangeJob (std::nullopt))
                owner.runJob (*job);
            else
                waitForWork (60000);
        }
    }

    std::optional<Job> exchangeJob (std::optional<Job> job)
    {
        const std::scoped_lock guard (mutex);
        // Hands back the job that was there. In submit it is destroyed after the mutex is
        // released, along with its share in the source.
        return std::exchange (nextJob, std::move (job));
    }

    VexaAudioThumbnail& owner;
    std::mutex mutex;
    std::optional<Job> nextJob;
};

VexaAudioThumbnail::VexaAudioThumbnail()
{
    setColour (backgroundColourId, juce::Colour (0x004b76e0));
    setColour (outlineColourId, juce::Colour (0xa2181818));
    setColour (fillColourId, juce::Colour (0xffcccccc));
    setLookAndFeel (&defaultLookAndFeel);
    setInterceptsMouseClicks (false, false);
    // The component is painted from a cached image, so a change that should be seen needs a call
    // to repaint.
    setBufferedToImage (true);

    // At once too, which builds the first drawing.
    spectrumParameters->broadcaster.addListener (
        *this, [] (VexaAudioThumbnail& view, const juce::Identifier&, int) { view.rebuildUpdate.call(); }, true);
}

VexaAudioThumbnail::~VexaAudioThumbnail()
{
    spectrumParameters->broadcaster.removeListener (this);
    setLookAndFeel (nullptr);
    // Raised before the thread is stopped, so that a job in progress finds itself outdated instead
    // of reading a long file to its end.
    ++latestRequest;
    loadingThread.reset();
}

void VexaAudioThumbnail::setReader (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 numSamples)
{
    if (reader == nullptr)
        return setSource (nullptr, 0.0);

    // Worked out before the reader is moved away. 88200 samples at 44100 Hz give 2 seconds; a
    // reader without a sample rate gives 0. numSamples sets only this length, not how much is
    // read.
    const auto length = (double) (numSamples == -1 ? reader->lengthInSamples : numSamples);
    const auto seconds = reader->sampleRate > 0.0 ? length / reader->sampleRate : 0.0;

    auto file = std::make_shared<Source>();
    file->reader = std::move (reader);
    setSource (std::move (file), seconds);
}

void VexaAudioThumbnail::setBuffer (const juce::var& left, const juce::var& right)
{
    auto buffers = std::make_shared<Source>();
    buffers->channels = holdChannels (left, right);

    // The left channel gives the length of both. No channel, or an empty one, counts as no audio.
    if (const auto length = buffers->channels.empty() ? 0 : buffers->channels.front().samples.size(); length > 0)
        setSource (std::move (buffers), (double) length / sampleRate);
    else
        setSource (nullptr, 0.0);
}

void VexaAudioThumbnail::setBufferAndSampleRate (double newSampleRate, const juce::var& left, const juce::var& right)
{
    // A rate of zero or less leaves the earlier one in place, so setBuffer never divides by zero.
    // It has to be set first, as setBuffer uses it.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    setBuffer (left, right);
}

void VexaAudioThumbnail::setSource (std::shared_ptr<Source> newSource, double seconds)
{
    {
        const juce::ScopedLock guard (lock);

        // Both setters make a new Source for each call, so this catches the step from no audio to
        // no audio.
        if (newSource == source)
            return;

        // The old source ends up in the parameter and is let go after the lock is released, since
        // freeing long audio may take time.
        source.swap (newSource);
        lengthInSeconds = seconds;
        // Raised together with the swap, so that a job still tracing the old audio can't store its
        // drawing any more.
        ++latestRequest;
    }

    rebuildUpdate.call();
}

// Leaves no drawing, so paint shows nothing at all. Setting an empty buffer instead goes through a
// rebuild, which still gives a background.
void VexaAudioThumbnail::clear()
{
    {
        const juce::ScopedLock guard (lock);
        source = nullptr;
        drawing = nullptr;
        // An empty view has no length; the old one would go on being reported.
        lengthInSeconds = 0.0;
        ++latestRequest;
    }

    repaintUpdate.call();
}

void VexaAudioThumbnail::fetchOptions()
{
    if (auto* methods = findLookAndFeelMethods<LookAndFeelMethods> (*this))
    {
        renderOptions = methods->getThumbnailRenderOptions (*this, renderOptions);
        // Dynamic options are never marked as fetched, so each rebuild asks the look-and-feel
        // again.
        optionsFetched = ! renderOptions.dynamicOptions;
    }
}

void VexaAudioThumbnail::lookAndFeelChanged()
{
    const auto before = renderOptions;
    fetchOptions();

    if (renderOptions != before)
        rebuildPaths();
}

void VexaAudioThumbnail::rebuildPaths (bool synchronously)
{
    if (! optionsFetched)
        fetchOptions();

    auto job = [this]
    {
        // The number and the source are taken under one lock. Otherwise a setSource in between
        // could leave the old audio with the newest number.
        const juce::ScopedLock guard (lock);
        return Job { ++latestRequest, source, getLocalBounds().toFloat(), (float) getWidth() * getApproximateScaleFactorForComponent (this),
                     renderOptions };
    }();

    // The threshold is compared with the samples left after downsampling: 100000 samples with a
    // factor of 4 count as 25000. A factor of zero or less counts as 1.
    const auto divisor = renderOptions.manualDownSampleFactor > 0.0f ? renderOptions.manualDownSampleFactor : 1.0f;

    if (synchronously || std::nearbyint (getLengthInSeconds() * sampleRate / divisor) < renderOptions.multithreadThreshold)
        return runJob (job);

    if (loadingThread == nullptr)
        loadingThread = std::make_unique<LoadingThread> (*this);

    loadingThread->submit (std::move (job));
}

// Runs on the thread that called rebuildPaths or on the LoadingThread. Without a source it still
// makes a drawing, one with no channels.
void VexaAudioThumbnail::runJob (const Job& job)
{
    const thumbnail::ShouldStop isOutdated = [&] { return job.request != latestRequest; };
    auto result = std::make_shared<Drawing>();
    std::optional<std::array<juce::var, 2>> loaded;

    if (auto* audio = job.source.get())
    {
        const std::scoped_lock guard (audio->mutex);

        // If the reading was stopped, the reader stays for the next job, which starts again from
        // the first sample.
        if (audio->reader != nullptr && (loaded = readChannels (*audio->reader, isOutdated)))
        {
            // Done before channelsMutex is taken, as it may copy the samples.
            auto channels = holdChannels ((*loaded)[0], (*loaded)[1]);
            const std::scoped_lock channelsGuard (audio->channelsMutex);
            audio->channels = std::move (channels);
            audio->reader = nullptr;
        }

        // Has to stay outside the block above: getChannels locks channelsMutex itself, and a
        // std::mutex can't be locked twice by one thread.
        result->channels = audio->getChannels();
    }

    // Sent after the source's mutex is released, so a listener doesn't hold up other jobs. A file
    // without usable audio sends two undefined values.
    if (loaded)
        loadedBuffersBroadcaster.sendMessage (juce::sendNotificationSync, (*loaded)[0], (*loaded)[1]);

    // The arrays in Drawing have two places and are indexed unchecked, so a source must never hold
    // more than two channels.
    for (size_t i = 0; i < result->channels.size(); ++i)
    {
        const auto samples = result->channels[i].samples;
        // With two channels and a height of 100, each lane is 50 high and the second starts at 50.
        const auto laneHeight = job.area.getHeight() / (float) result->channels.size();

        if (job.options.displayMode == thumbnail::DisplayMode::Downsampled)
        {
            result->downsampled[i] = thumbnail::downsample (samples, job.widthInPixels, isOutdated);
            result->useBars = thumbnail::wantsBars (samples.size(), job.widthInPixels);
        }
        else
        {
            const auto lane = job.area.withY ((float) i * laneHeight).withHeight (laneHeight);
            result->paths[i] = thumbnail::createPath (samples, lane, job.widthInPixels, job.options, isOutdated);
        }
    }

    result->request = job.request;

    // Compared and stored under the lock that setSource, clear and rebuildPaths hold to raise the
    // number, so none of them can come in between. A dropped result leaves the earlier drawing in
    // place.
    if (const juce::ScopedLock guard (lock); ! isOutdated())
        drawing = std::move (result);

    repaintUpdate.call();
}

bool VexaAudioThumbnail::isUpToDate() const
{
    const juce::ScopedLock guard (lock);
    return drawing != nullptr && drawing->request == latestRequest;
}

double VexaAudioThumbnail::getLengthInSeconds() const
{
    const juce::ScopedLock guard (lock);
    return lengthInSeconds;
}

int VexaAudioThumbnail::findNearestZeroCrossing (int sample) const
{
    // Takes a share in the source and releases the lock before getChannels takes its own.
    const auto current = [this]
    {
        const juce::ScopedLock guard (lock);
        return source;
    }();

    // The audio as it is now, not as last drawn; a file that is still being read has no samples yet.
    const auto channels = current != nullptr ? current->getChannels() : Channels();
    return channels.empty() ? sample : thumbnail::findNearestZeroCrossing (channels.front().samples, sample);
}

void VexaAudioThumbnail::setDisplayGain (float gain)
{
    renderOptions.displayGain = gain;
    // A gain of 0.5 switches the scaling off; going back to 1 doesn't switch it on again.
    renderOptions.scaleVertically &= gain == 1.0f;
}

void VexaAudioThumbnail::setDrawHorizontalLines (bool shouldDraw)
{
    renderOptions.drawHorizontalLines = shouldDraw;
    // The lines are drawn with the background, so no new shapes are needed.
    repaint();
}

void VexaAudioThumbnail::setDrawnPixelRange (int startPixel, int endPixel)
{
    rangeStartPixel = startPixel;
    // Kept as a distance from the right edge: with a width of 500 and an end of 400 it is 100, and
    // after growing to 600 the range ends at 500.
    rangeEndMarginPixel = getWidth() - endPixel;
    repaint();
}

juce::Image VexaAudioThumbnail::renderPreviewImage (const juce::AudioBuffer<float>& audio, int width)
{
    VexaAudioThumbnail view;
    view.setSize (width, 150);
    view.setDrawHorizontalLines (true);
    view.source = std::make_shared<Source>();

    // The samples are only borrowed. That works because the rebuild below is synchronous and the
    // view is gone before the caller's audio can be.
    for (int i = 0; i < std::min (2, audio.getNumChannels()); ++i)
        view.source->channels.push_back ({ { audio.getReadPointer (i), (size_t) audio.getNumSamples() }, nullptr });

    view.rebuildPaths (true);
    return view.createComponentSnapshot (view.getLocalBounds());
}

void VexaAudioThumbnail::paint (juce::Graphics& g)
{
    auto* methods = findLookAndFeelMethods<LookAndFeelMethods> (*this);

    // The share keeps this drawing alive even if a job stores a new one during painting.
    const auto current = [this]
    {
        const juce::ScopedLock guard (lock);
        return drawing;
    }();

    if (current == nullptr || methods == nullptr)
        return;

    // Follows the drawing rather than the current size, as its values were prepared for either
    // bars or a path.
    renderOptions.useRectList = current->useBars;
    const auto enabledArea =
        getLocalBounds().withTrimmedLeft (std::max (0, rangeStartPixel)).withTrimmedRight (std::max (0, rangeEndMarginPixel));

    // The saved state brings the full clip region back for the second pass. With a width of 500
    // and a range from 100 to 400, this pass paints 100 to 400 and the next one the rest.
    if (const juce::Graphics::ScopedSaveState state (g); ! enabledArea.isEmpty() && g.reduceClipRegion (enabledArea))
        paintChannels (g, *methods, *current, true);

    if (enabledArea != getLocalBounds())
    {
        g.excludeClipRegion (enabledArea);
        paintChannels (g, *methods, *current, false);
    }
}

void VexaAudioThumbnail::paintChannels (juce::Graphics& g, LookAndFeelMethods& methods, const Drawing& current, bool isEnabled)
{
    const auto* viewport = findParentComponentOfClass<juce::Viewport>();
    // Inside a viewport the thumbnail can be far wider than what is in view, so downsampled values
    // become shapes just for the visible columns.
    const auto columns = (viewport != nullptr ? viewport->getViewArea() : getLocalBounds()).getHorizontalRange();
    // At least one lane, so that the background is painted without any audio too.
    const auto numLanes = std::max<size_t> (1, current.channels.size());

    auto upper = getLocalBounds();
    // An odd pixel goes to the upper lane: a height of 101 gives 51 and 50. With one lane the
    // lower is empty.
    const auto lower = upper.removeFromBottom (numLanes == 2 ? getHeight() / 2 : 0);

    for (size_t i = 0; i < numLanes; ++i)
    {
        const auto lane = i == 0 ? upper : lower;
        const auto& values = current.downsampled[i];

        methods.drawThumbnailBackground (g, *this, isEnabled, lane);

        // A hook is only called with something to draw: a scripted one may draw more than what it is given.
        if (current.useBars)
        {
            if (const auto bars = thumbnail::createVisibleBars (values, lane, columns, renderOptions); ! bars.isEmpty())
                methods.drawThumbnailRectangles (g, *this, isEnabled, bars);
        }
        else if (! current.paths[i].isEmpty())
        {
            methods.drawThumbnailPath (g, *this, isEnabled, current.paths[i]);
        }
        else if (const auto visible = thumbnail::createVisiblePath (values, lane, columns, renderOptions); ! visible.isEmpty())
        {
            methods.drawThumbnailPath (g, *this, isEnabled, visible);
        }
    }
}

void VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailBackground (juce::Graphics& g, VexaAudioThumbnail& view, bool areaIsEnabled,
                                                                      juce::Rectangle<int> area)
{
    g.setColour (getDimmed (view, backgroundColourId, areaIsEnabled));
    g.fillRect (area);
    g.setColour (view.findColour (fillColourId).withAlpha (0.15f));

    // The lines lie a quarter and three quarters down the lane: one at 60 with a height of 60 gets
    // them at 75 and 105.
    if (view.renderOptions.drawHorizontalLines)
        for (const auto quarters : { 1, 3 })
            g.fillRect (0, area.getY() + area.getHeight() * quarters / 4, area.getWidth(), 1);
}

void VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailPath (juce::Graphics& g, VexaAudioThumbnail& view, bool areaIsEnabled,
                                                                const juce::Path& path)
{
    g.setColour (getDimmed (view, fillColourId, areaIsEnabled));
    g.fillPath (path);

    // A fully transparent outline would show nothing, so its stroke is not worked out.
    if (const auto outline = getDimmed (view, outlineColourId, areaIsEnabled); ! outline.isTransparent())
    {
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

void VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailRectangles (juce::Graphics& g, VexaAudioThumbnail& view, bool areaIsEnabled,
                                                                      const juce::RectangleList<int>& bars)
{
    const auto isDownsampled = view.renderOptions.displayMode == thumbnail::DisplayMode::Downsampled;
    // Bars get no stroke of their own, so in the downsampled mode they take the outline colour
    // instead.
    g.setColour (getDimmed (view, isDownsampled ? outlineColourId : fillColourId, areaIsEnabled));
    g.fillRectList (bars);
}

void VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailText (juce::Graphics& g, VexaAudioThumbnail&, const juce::String& text,
                                                                juce::Rectangle<float> area)
{
    g.setColour (palette::black (0x80));
    g.fillRect (area);
    g.setColour (palette::white (0x80));
    g.drawRect (area);
    g.setFont (juce::Font (14.0f));
    g.drawText (text, area, juce::Justification::centred, true);
}

void VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailRange (juce::Graphics& g, VexaAudioThumbnail& view, juce::Rectangle<float> area,
                                                                 int, juce::Colour colour, bool areaIsEnabled)
{
    // Tints the whole clip region, while area bounds only the outline, so the caller's clip
    // decides how far the tint reaches.
    g.fillAll (colour.withAlpha (areaIsEnabled ? 0.1f : 0.02f));
    g.setColour (colour.withAlpha (0.3f));
    PixelSnappedGraphics (g, view).drawOnePixelRect (area);
}

void VexaAudioThumbnail::LookAndFeelMethods::drawThumbnailRuler (juce::Graphics& g, VexaAudioThumbnail& view, int x)
{
    g.setColour (palette::lightGrey (0x0d));
    // The band starts at x and runs to the right: 100 covers 100 to 109, while at 0 it is half as
    // wide.
    g.fillRect (x, 0, x == 0 ? 5 : 10, view.getHeight());
    g.setColour (palette::white (0x99));
    g.drawLine ((float) x, 0.0f, (float) x, (float) view.getHeight(), 0.5f);
}
} // namespace vexa
