/*
 * Drives a ring buffer through its display types and compares what a display would read or draw
 * with values worked out by hand. Samples go in through the ring's write calls, a tick fired by
 * hand brings the read buffer up to date, and the tests then look at that buffer, at the path its
 * property object draws or at the events in the log. Some types take their shape from a writer
 * object instead of written samples. The last test waits on running timers rather than ticks.
 */
#include "data/EventLog.h"
#include "data/Table.h"
#include "data/VariantBuffer.h"
#include "data/WaveformBroadcaster.h"
#include "data/ring/AnalyserProperties.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <numeric>
#include <thread>

namespace vexa
{
namespace
{
using DisplayType = SimpleRingBuffer::DisplayType;
using Values = std::vector<float>;

// Floats hold whole numbers of this size exactly, so ramps can be compared for equality, and a
// wrong value tells which sample was read.
Values countFrom (float first, size_t count)
{
    Values values (count);
    std::iota (values.begin(), values.end(), first);
    return values;
}

/** Where each element of a path ends. */
std::vector<juce::Point<float>> cornersOf (const juce::Path& path)
{
    using Element = juce::Path::Iterator;
    std::vector<juce::Point<float>> corners;

    // A closing element brings no point of its own, so it yields the x1 and y1 left over from the
    // element before it.
    for (Element element (path); element.next();)
        corners.push_back (element.elementType == Element::cubicTo       ? juce::Point (element.x3, element.y3)
                           : element.elementType == Element::quadraticTo ? juce::Point (element.x2, element.y2)
                                                                         : juce::Point (element.x1, element.y1));

    return corners;
}

struct RingBuffer : testing::Test
{
    void show (DisplayType type, SimpleRingBuffer::WriterBase* writer = nullptr)
    {
        ring->setCurrentWriter (writer);
        ring->setRequestedType (type);
        ring->ensurePropertyObjectType();
    }

    void write (const Values& values)
    {
        const auto* channel = values.data();
        // Declared once the samples are ready, the guard covers the ring's write alone.
        const test::AllocationGuard audioThread;
        ring->write (&channel, 1, (int) values.size());
    }

    void writeSine (double cyclesPerSample)
    {
        // One full ring length, whatever the type and its properties have made it, so no older
        // samples are left in what gets analysed.
        auto samples = countFrom (0.0f, (size_t) ring->getNumSamples());

        for (auto& sample : samples)
            sample = (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * sample);

        write (samples);
    }

    /** What a display finds after the next tick. */
    Values shown (int channel = 0)
    {
        // The message gives the tick something to deliver, since single values may not have
        // notified yet. The tick's events are thrown away here, so a test that checks events must
        // tick the log itself before it calls this.
        ring->sendDisplayIndexMessage (0.0f);
        log.tick();
        const auto* samples = ring->getReadBuffer().getReadPointer (channel);
        return { samples, samples + ring->getDisplayLength() };
    }

    juce::Path draw (juce::Rectangle<float> area)
    {
        // Called for its tick: the path is to be drawn from the samples written last.
        shown();
        return ring->getPropertyObject()->createPath ({ 0, ring->getNumSamples() }, { -1.0f, 1.0f }, area, 0.0);
    }

    std::pair<int, int> size() const { return { ring->getNumChannels(), ring->getNumSamples() }; }

    // Two references to one object, so its count stays at two or more during a test. The log comes
    // after them because it is built on the ring.
    const SimpleRingBuffer::Ptr ring = new SimpleRingBuffer(), heldByDisplay = ring;
    test::EventLog log { *ring };
};

TEST_F (RingBuffer, ReadsOldestFirstAcrossItsWrap)
{
    ring->setRingBufferSize (1, 4096);
    auto next = 0.0f;

    // The second block ends exactly at the end, and the last is more than twice the size.
    for (const size_t blockSize : { 4200u, 3992u, 1u, 4000u, 9000u })
    {
        // The write position goes to 4200 - 4096 = 104, then to 104 + 3992 = 4096, which is 0
        // again, then to 1 and 4001. Of the last block, just the final 4096 samples can remain.
        write (countFrom (next, blockSize));
        next += (float) blockSize;
        // The index is the number of samples written since the last tick. On the first pass the
        // events of the resize come before it, so only the end is compared.
        EXPECT_TRUE (log.tick().ends_with ("index " + std::to_string (blockSize)));
        EXPECT_EQ (shown(), countFrom (next - 4096.0f, 4096)) << blockSize;
    }
}

TEST_F (RingBuffer, AShortOneIsReadAsItLies)
{
    ring->setRingBufferSize (2, 512);
    ring->writeValue (1.0, 508);
    ring->writeValue (2.0, 10);
    // The ten twos before this filled 508 to 511 and wrapped into 0 to 5. These two samples go to
    // the left channel at 6 and 7, with NaN stored as 0, while the right one keeps its ones there.
    write ({ 3.0f, NAN });

    juce::AudioBuffer<float> copy (2, 512);
    // 508 + 10 + 2 samples are new to the first read, and none to the second.
    EXPECT_EQ (ring->read (copy), 520);
    EXPECT_EQ (ring->read (copy), 0);

    for (const auto& [index, left, right] :
         { std::tuple (5, 2.0f, 2.0f), { 6, 3.0f, 1.0f }, { 7, 0.0f, 1.0f }, { 507, 1.0f, 1.0f }, { 508, 2.0f, 2.0f } })
        EXPECT_EQ (std::pair (copy.getSample (0, index), copy.getSample (1, index)), std::pair (left, right)) << index;

    // Clearing answers where the next sample would have gone.
    EXPECT_EQ (ring->clear(), 8);
    copy.setSample (0, 511, 9.0f);
    // Asks for 100 samples from position 511 of a buffer that holds 512, so a single one is taken.
    // The 1 that comes back when the property object is replaced confirms it, and that replacement
    // also restarts the position at 0.
    ring->write (copy, 511, 100);
    EXPECT_EQ (shown()[0], 9.0f);
    EXPECT_EQ (shown()[1], 0.0f);

    EXPECT_EQ (ring->setPropertyObject (new SimpleRingBuffer::PropertyObject()), 1);
    EXPECT_EQ (ring->clear(), 0);
}

TEST_F (RingBuffer, SingleValuesWrapAndSeldomNotify)
{
    // A ring without a size takes writes and stays empty.
    ring->writeValue (1.0, 1);
    write ({ 1.0f });
    EXPECT_EQ (size(), std::pair (0, 0));

    ring->setRingBufferSize (1, 512);
    write (Values (512));
    log.tick();

    for (int i = 0; i < 1024; ++i)
        ring->writeValue (i, 1);

    // It takes more than 1024 single values to raise an event. By now they have gone round twice,
    // so the 1025th, -1, lands on index 0, beside the 513 left at index 1 by the second round.
    EXPECT_EQ (log.tick(), "");
    ring->writeValue (-1.0, 1);
    EXPECT_EQ (log.tick(), "index 1025");
    EXPECT_EQ (shown()[0], -1.0f);
    EXPECT_EQ (shown()[1], 513.0f);
}

TEST_F (RingBuffer, ASyncedWindowShowsTheLatestPeriodAndStaysInside)
{
    ring->setRingBufferSize (1, 512);
    ring->setSyncLength (100.0);
    write (countFrom (0.0f, 130));
    write (countFrom (130.0f, 270));
    // 400 samples make four periods of 100, and the window holds the last, whichever block its
    // samples came in.
    EXPECT_EQ (shown(), countFrom (300.0f, 100));

    // A period of 5512.5 samples exceeds the ring, so the window is limited to all 512.
    ring->setSyncLength (44100.0 / 8.0);
    write (countFrom (0.0f, 1024));
    EXPECT_EQ (shown(), countFrom (512.0f, 512));

    // After many periods of 100.25 samples, one still starts at the left edge.
    ring->setSyncLength (100.25);
    write (countFrom (0.0f, 4110));
    // Forty periods of 100.25 make 4010, where the window starts. A length rounded to 100 would
    // put a period's start at 4000 instead, so the fraction must be carried along.
    EXPECT_EQ (shown(), countFrom (4010.0f, 100));
}

TEST_F (RingBuffer, AResizeIsAnnouncedAndSparesWhatScriptsHold)
{
    ring->setRingBufferSize (1, 512);
    // Taken without a tick: a resize delivers its events at once, unlike a write.
    EXPECT_EQ (log.take(), "redirected, index 0");
    write ({ 0.5f });
    log.tick();

    const auto held = ring->getReadChannel (0);
    // Setting the size it already has raises no event and keeps the samples.
    ring->setRingBufferSize (1, 512);
    EXPECT_EQ (log.tick(), "");

    ring->setProperty ("NumChannels", 2);
    ring->setProperty ("BufferLength", 200000);
    ring->setProperty ("BufferLength", -1);
    // A request for 200000 followed by one for -1 leaves 131072.
    EXPECT_EQ (ring->getProperty ("BufferLength"), juce::var (131072));
    EXPECT_EQ (shown (1), Values (131072));
    // The channel handed out before the resize keeps its old samples, although the ring itself has
    // been cleared and enlarged.
    EXPECT_EQ (VariantBuffer::fromVar (held)->getSample (0), 0.5f);
}

TEST_F (RingBuffer, CanBeReadAndResizedWhileItIsWritten)
{
    std::atomic<bool> done { false };
    std::atomic<int> numWrites { 0 };

    std::thread writer (
        [&]
        {
            for (const Values block (700, 0.5f); ! done; ++numWrites)
            {
                write (block);
                ring->writeValue (0.5, 1);
                std::this_thread::yield();
            }
        });

    // Goes on until both 50 rounds and 200 writes are done, so a writer thread that starts late
    // still overlaps with resizes. Rounds alternate between one and two channels, and every third
    // uses 512 samples, which a block of 700 overruns.
    for (int round = 0; round < 50 || numWrites < 200; ++round)
    {
        ring->setRingBufferSize (1 + round % 2, round % 3 == 0 ? 512 : 4096);
        const auto values = shown();
        // A sample is either cleared or written; anything else would come from memory outside the
        // current buffer or from a torn copy.
        EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float value) { return value == 0.0f || value == 0.5f; }));
    }

    // Must come before the join, as the writer loops until it sees this.
    done = true;
    writer.join();
}

TEST_F (RingBuffer, AReadNeverShowsABlockHalfWritten)
{
    ring->setRingBufferSize (1, 4096);
    std::atomic<int> numReads { 0 };
    std::atomic<bool> done { false };

    // Each block is one value throughout. The writer starts the next only once a read has ended, so that every read
    // meets at most one write.
    std::thread writer (
        [&]
        {
            for (Values block (4096); block[0] < 500.0f;)
            {
                std::fill (block.begin(), block.end(), block[0] + 1.0f);
                const auto* channel = block.data();
                ring->write (&channel, 1, (int) block.size());

                // The count is taken after the write, so a read that ends later releases the
                // writer. The reading loop runs until done is set, which happens after this wait,
                // so the last block is released too.
                for (const auto seen = numReads.load(); numReads == seen;)
                    std::this_thread::yield();
            }

            done = true;
        });

    juce::AudioBuffer<float> copy (1, 4096);
    int numMixed = 0;

    for (; ! done; ++numReads)
    {
        ring->read (copy);
        const auto* samples = copy.getReadPointer (0);
        // A block fills the whole ring, so two different values in one copy mean that old and new
        // samples were mixed.
        numMixed += std::any_of (samples, samples + copy.getNumSamples(), [&] (float value) { return value != samples[0]; });
    }

    writer.join();
    EXPECT_EQ (numMixed, 0);
}

TEST (RingBufferTypes, EachHasItsOwnSizes)
{
    using Size = std::pair<int, int>;

    // An unknown type falls back to Plain. Some types clamp a request, as Plain turns 3 x 100 into
    // 2 x 512; ModPlotter also rounds 5000 up to 8192; AttackRelease, Ahdsr and Oscillator keep
    // their size whatever is asked.
    const std::tuple<DisplayType, Size, Size, Size> cases[] { // type, at first, when asked for 3 x 100, and for 0 x 5000
                                                              { (DisplayType) 4000, { 0, 0 }, { 2, 512 }, { 1, 5000 } },
                                                              { DisplayType::ModPlotter, { 1, 65536 }, { 1, 4096 }, { 1, 8192 } },
                                                              { DisplayType::AttackRelease, { 1, 1024 }, { 1, 1024 }, { 1, 1024 } },
                                                              { DisplayType::Ahdsr, { 1, 9 }, { 1, 9 }, { 1, 9 } },
                                                              { DisplayType::Spectrum, { 1, 8192 }, { 1, 1024 }, { 1, 5000 } },
                                                              { DisplayType::Oscilloscope, { 1, 8192 }, { 2, 128 }, { 1, 5000 } },
                                                              { DisplayType::Goniometer, { 0, 0 }, { 2, 512 }, { 2, 5000 } },
                                                              { DisplayType::Oscillator, { 1, 256 }, { 1, 256 }, { 1, 256 } }
    };

    for (const auto& [type, atFirst, small, large] : cases)
    {
        SCOPED_TRACE ((int) type);
        SimpleRingBuffer ring;
        const auto size = [&ring] { return Size (ring.getReadBuffer().getNumChannels(), ring.getReadBuffer().getNumSamples()); };

        ring.setRequestedType (type);
        ring.ensurePropertyObjectType();
        EXPECT_EQ (ring.getPropertyObject()->getTypeIndex(), (int) type == 4000 ? DisplayType::Plain : type);
        EXPECT_EQ (size(), atFirst);

        ring.setRingBufferSize (3, 100);
        EXPECT_EQ (size(), small);
        ring.setRingBufferSize (0, 5000);
        EXPECT_EQ (size(), large);

        // A new property object refits the present length to its own rule: 5000 becomes 8192,
        // while 256 becomes 4096.
        ring.setPropertyObject (new ModPlotterPropertyObject());
        EXPECT_EQ (size(), Size (1, large.second > 4096 ? 8192 : 4096));
    }
}

TEST_F (RingBuffer, APlotIsTransformedAndDrawnAsItsPeaks)
{
    show (DisplayType::ModPlotter);
    ring->setRingBufferSize (1, 4096);
    dynamic_cast<ModPlotterPropertyObject&> (*ring->getPropertyObject())
        .setTransformFunction ([] (float* samples, int count) { juce::FloatVectorOperations::multiply (samples, 2.0f, count); });

    Values values (4096, 0.1f);
    values[2100] = 0.25f;
    write (values);

    // The argument shown() ticks before the path is created. Doubled to 0.2, the flat part lies at
    // y 80. Sample 2100 falls on pixel 2100 * 4 / 4096 = 2.05, and its 0.5 raises that whole pixel
    // to y 50.
    const auto path = ring->getPropertyObject()->createPath ({ 0, (int) shown().size() }, { 0.0f, 1.0f }, { 4.0f, 100.0f }, 0.0);
    const auto corners = cornersOf (path);
    ASSERT_EQ (corners.size(), 8u);
    EXPECT_NEAR (corners[4].getDistanceFrom ({ 1.0f, 80.0f }), 0.0f, 0.01f);
    EXPECT_NEAR (corners[5].getDistanceFrom ({ 2.0f, 50.0f }), 0.0f, 0.01f);
    EXPECT_NEAR (corners[7].getDistanceFrom ({ 4.0f, 100.0f }), 0.0f, 0.01f);
}

TEST_F (RingBuffer, APlainPathSpansItsValueRangeFromTheStartValue)
{
    ring->setRingBufferSize (1, 600);
    Values thirds (600, 0.0f);
    std::fill_n (thirds.begin(), 200, 1.0f);
    std::fill_n (thirds.begin() + 400, 200, -1.0f);
    write (thirds);

    // From -1 at the bottom to 1 at the top, and 0 half way, whatever the range; the start value 0 is the bottom.
    for (const auto& [range, middle] : { std::pair (juce::Range (-1.0f, 1.0f), 50.0f), { juce::Range (-1.0f, 0.0f), 0.0f } })
    {
        shown();
        const auto corners = cornersOf (ring->getPropertyObject()->createPath ({ 0, 600 }, range, { 100.0f, 100.0f }, 0.0));
        // Skips the three corners that come before the trace. The search always finds one, as the
        // path ends at x 100.
        const auto heightAt = [&] (float x)
        { return std::find_if (corners.begin() + 3, corners.end(), [x] (auto p) { return p.x >= x; })->y; };

        EXPECT_FLOAT_EQ (heightAt (10.0f), 0.0f) << range.getStart() << ".." << range.getEnd();
        // A sample of 0 is at y 50 in -1..1 but at the top in -1..0, where the ones are clipped to
        // the same height. The path still ends at y 100 in both.
        EXPECT_FLOAT_EQ (heightAt (50.0f), middle) << range.getStart() << ".." << range.getEnd();
        EXPECT_FLOAT_EQ (heightAt (90.0f), 100.0f) << range.getStart() << ".." << range.getEnd();
        EXPECT_EQ (corners.back(), juce::Point (100.0f, 100.0f));
    }
}

TEST_F (RingBuffer, SpectrumPropertiesAreLimited)
{
    show (DisplayType::Spectrum);
    EXPECT_EQ (ring->getPropertyIds().size(), 9);

    // The order matters, since a refused value shows as the one kept before: 5 is no range and
    // "Gothic" no window, so both leave the previous setting. A reversed range collapses to its
    // start, and an unknown id is simply stored.
    const std::array<const char*, 3> cases[] { { "YGamma", "99", "32.0" },
                                               { "Decay", "-1", "0.0" },
                                               { "DecibelRange", "[0, -60]", "[0.0, 0.0]" },
                                               { "DecibelRange", "5", "[0.0, 0.0]" },
                                               { "WindowType", "\"Hann\"", "\"Hann\"" },
                                               { "WindowType", "\"Gothic\"", "\"Hann\"" },
                                               { "Overlap", "0.9", "0.875" },
                                               { "BufferLength", "2000000000", "32768" },
                                               { "BufferLength", "2048", "2048" },
                                               { "Unknown", "7", "7" } };

    for (const auto& [id, given, kept] : cases)
    {
        ring->setProperty (id, juce::JSON::fromString (given));
        EXPECT_EQ (juce::JSON::toString (ring->getProperty (id), true), kept) << id;
    }

    // The ring is longer than its BufferLength property: 2048 samples plus 0.875 of them for the
    // overlap, 1792, make 3840.
    EXPECT_EQ (size(), std::pair (1, 3840));

    ring->setProperty ("UseDecibelScale", true);
    // This first tick also gathers the events of all settings above, and there is no change among
    // them. Switching the scale off does raise one.
    EXPECT_EQ (log.tick().find ("change"), std::string::npos);
    ring->setProperty ("UseDecibelScale", false);
    EXPECT_EQ (log.tick().find ("change"), 0u);
}

TEST_F (RingBuffer, ASpectrumPeaksAtTheToneAndDecays)
{
    show (DisplayType::Spectrum);
    ring->setSamplerate (48000.0);
    ring->setProperty ("Decay", 0.5);
    ring->setProperty ("UsePeakDecay", true);

    writeSine (1.0 / 64.0);
    const auto spectrum = shown();
    // A tone of 64 samples per cycle falls into bin 8192 / 64 = 128.
    EXPECT_EQ (std::max_element (spectrum.begin(), spectrum.end()) - spectrum.begin(), 128);
    EXPECT_NEAR (spectrum[128], 0.5f, 0.001f);

    ring->clear();
    // With peak decay, a silent frame multiplies the old peak by the Decay of 0.5, which takes 0.5
    // to 0.25.
    EXPECT_NEAR (shown()[128], 0.25f, 0.001f);

    // 750 Hz, at -6 dB of 100, over an axis of three decades.
    writeSine (1.0 / 64.0);
    const auto corners = cornersOf (draw ({ 605.0f, 100.0f }));
    const auto peak = *std::min_element (corners.begin() + 2, corners.end(), [] (auto a, auto b) { return a.y < b.y; });
    // A margin of 2.5 on either side leaves 600 pixels, 200 for each decade from 20 Hz, so 750 Hz
    // is near x 317.
    EXPECT_NEAR (peak.x, 2.5f + 200.0f * std::log10 (750.0f / 20.0f), 2.5f);
    EXPECT_NEAR (peak.y, 6.0f, 0.1f);
    EXPECT_LT (corners.size(), 605u / 2) << "thousands of bins are thinned to a point every two pixels";

    ring->setProperty ("UsePeakDecay", false);
    ring->setProperty ("Overlap", 0.5);
    ring->setProperty ("BufferLength", 1024);
    writeSine (1.0 / 64.0);
    // The ring now has 1024 + 512 samples, enough for two frames, and the tone moves to bin 1024 /
    // 64 = 16. Without peak decay the level climbs from 0 to 0.125 and then to about 0.219.
    EXPECT_NEAR (shown()[16], 0.5f * (1.0f - 0.75f * 0.75f), 0.001f) << "two frames, each a quarter of the way";
}

TEST_F (RingBuffer, AnOscilloscopeStacksItsChannels)
{
    show (DisplayType::Oscilloscope);
    ring->setRingBufferSize (2, 1024);
    write (Values (1024, 0.5f));

    const auto path = draw ({ 104.0f, 88.0f });
    const auto corners = cornersOf (path);
    EXPECT_EQ (path.getBounds().toNearestIntEdges(), juce::Rectangle (2, 2, 100, 84));
    // Each channel has a lane 44 high with a margin of 2, so its half height is 20. The first lane
    // is centred on 22, and 0.5 lies at y 12. The second channel was not written and stays on its
    // centre, 66.
    EXPECT_NEAR (corners[10].y, 12.0f, 0.01f);
    EXPECT_NEAR (corners[corners.size() - 10].y, 66.0f, 0.01f);

    // With hundreds of samples to a pixel, the line goes out along the maxima and back along the minima.
    ring->setRingBufferSize (1, 65536);
    // About 655 samples share a pixel, more than six cycles of 100, so every pixel reaches both
    // extremes: y 2 on the way out and y 42 on the way back.
    writeSine (0.01);
    const auto outline = cornersOf (draw ({ 104.0f, 44.0f }));
    EXPECT_NEAR (outline[10].y, 2.0f, 0.01f);
    EXPECT_NEAR (outline[outline.size() - 10].y, 42.0f, 0.01f);
}

struct Envelope final : SimpleRingBuffer::WriterBase, AhdsrRingBufferProperties::Source, AttackReleasePropertyObject::Source
{
    std::array<float, 9> getDisplayValues() const override { return { 20000.0f, 0.0f, 625.0f, 0.0f, sustain, 20000.0f, 0.5f }; }
    AttackReleasePropertyObject::Settings getDisplaySettings() const override { return { 200.0f, 212.0f, 0.5f }; }

    float sustain = -100.0f;
};

TEST_F (RingBuffer, AnAhdsrGraphFollowsItsCurrentWriter)
{
    Envelope first, second;
    second.sustain = 6.0f;
    show (DisplayType::Ahdsr, &first);

    juce::String text;

    for (const auto corner : cornersOf (draw ({ 106.0f, 56.0f })))
        text << corner.roundToInt().toString() << "; ";

    // The margin of 3 leaves 100 pixels, of which a time of 20000 gets 20. The 625 still gets 10,
    // so widths are not proportional to times. The times of 0 get none, which makes the drop at x
    // 33 vertical.
    EXPECT_EQ (text, "3, 3; 3, 53; 23, 3; 33, 3; 33, 53; 80, 53; 100, 53; ");

    show (DisplayType::Ahdsr, &second);
    // The second writer's sustain of 6 is drawn at the top, y 3, no higher than the peak, whereas
    // -100 lay on the bottom at y 53.
    EXPECT_EQ (cornersOf (draw ({ 106.0f, 56.0f }))[5].y, 3.0f);
}

TEST_F (RingBuffer, AnAttackReleaseGraphRisesAndFalls)
{
    Envelope envelope;
    show (DisplayType::AttackRelease, &envelope);

    // These times make a sample one millisecond.
    const auto graph = shown();

    // Sample 99 is the hundredth of a rise of 200, hence 0.5. Sample 306 is half of the 212 past
    // the peak and still at 0.55, but by 440 the fall has reached 0.
    for (const auto& [index, level] : { std::pair (99u, 0.5f), { 200u, 1.0f }, { 306u, 0.55f }, { 440u, 0.0f }, { 1023u, 0.0f } })
        EXPECT_NEAR (graph[index], level, 0.001f) << index;
}

TEST_F (RingBuffer, AnOscillatorsShapeOutlastsIt)
{
    struct Saw final : SimpleRingBuffer::WriterBase, OscillatorDisplayObject::Source
    {
        void renderDisplayWaveform (std::span<float> samples) override { std::iota (samples.begin(), samples.end(), 0.0f); }
    };

    auto saw = std::make_unique<Saw>();
    show (DisplayType::Oscillator, saw.get());
    EXPECT_TRUE (ring->isCurrentWriter (saw.get()));
    // The largest value, 255, is scaled to the top of the area although the value range given is
    // -1 to 1, so the last sample ends in the upper right corner at 10 + 180 and 20.
    EXPECT_NEAR (cornersOf (draw ({ 10.0f, 20.0f, 180.0f, 50.0f }))[256].getDistanceFrom ({ 190.0f, 20.0f }), 0.0f, 0.01f);

    // Destroying the writer clears it from the ring, while the samples it rendered last stay
    // readable.
    saw = nullptr;
    EXPECT_EQ (ring->getCurrentWriter(), nullptr);
    EXPECT_EQ (shown(), countFrom (0.0f, 256));
}

struct Shaper final : WaveformBroadcaster
{
    WaveformTable getWaveformTableValues (int index) override { return { shape, 1.0f + (float) index }; }
    int getNumWaveformDisplays() const override { return 2; }

    Values shape = countFrom (0.0f, 128);
};

struct WaveformDisplay final : WaveformBroadcaster::Display
{
    int getWaveformIndex() const override { return 1; }
    void setWaveformTable (const WaveformBroadcaster::WaveformTable& table) override { factors.push_back (table.normaliseFactor); }

    Values factors;
};

TEST_F (RingBuffer, ShowsABroadcastersTableOfExactlyItsLength)
{
    Shaper shaper;
    shaper.connectWaveformUpdaterToComplexUI (ring.get(), true);
    EXPECT_EQ (shown(), shaper.shape);

    shaper.shape.resize (512);
    // The ring keeps its 128 samples, and a table of another length gives zeros rather than a part
    // of it. The path still follows the table: 512 values and three more corners make 515.
    EXPECT_EQ (shown(), Values (128));
    EXPECT_EQ (cornersOf (draw ({ 100.0f, 100.0f })).size(), 515u);
}

TEST (WaveformBroadcaster, CollectsChangesUntilItsTimerFiresAndSleepsWhenSuspended)
{
    // The second broadcaster serves as a clock, to tell how long to wait for updates that must not
    // arrive.
    Shaper shaper, clock;
    WaveformDisplay display, clockDisplay;
    SampleLookupTable table;

    shaper.addWaveformDisplay (&display);
    clock.addWaveformDisplay (&clockDisplay);
    shaper.connectWaveformUpdaterToComplexUI (&table, true);

    const auto letTimersFire = [&]
    {
        // Clearing first means that a new entry proves a new firing. Several rounds give the other
        // broadcaster's timer time to fire as well.
        for (int i = 0; i < 3; ++i)
        {
            clockDisplay.factors.clear();
            clock.triggerWaveformUpdate();
            ASSERT_TRUE (test::pumpUntil ([&] { return ! clockDisplay.factors.empty(); }));
        }
    };

    // Moving the displayed index changes no content, so it must not reach the display either.
    table.getUpdater().sendDisplayIndexMessage (0.5f, juce::sendNotificationSync);
    letTimersFire();

    shaper.onSuspendStateChange (true);
    table.setTablePoint (0, 0.0f, 0.5f, 0.5f);
    table.setTablePoint (1, 1.0f, 0.5f, 0.5f);
    letTimersFire();
    EXPECT_EQ (display.factors, Values());

    shaper.onSuspendStateChange (false);
    ASSERT_TRUE (test::pumpUntil ([&] { return ! display.factors.empty(); }));
    letTimersFire();
    // Both point changes made while suspended arrive as one update after resuming, with the factor
    // 1 + 1 of display index 1.
    EXPECT_EQ (display.factors, Values { 2.0f });
}
} // namespace
} // namespace vexa
