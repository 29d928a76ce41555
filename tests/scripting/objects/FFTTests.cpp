#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
using FFT = ScriptFixture;

TEST_F (FFT, RefusesASizeThatIsNoPowerOfTwo)
{
    compile ("const f = Engine.createFFT(); f.setMagnitudeFunction (function (m, o) {}, false);");

    expectAfterRunning ({ { "f.prepare(1000, 1); f.process(Buffer.create(100))", "null" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "powerOfTwoSize must be ... a power of two!", "You must call prepare before process" }));

    // A refused size also undoes an earlier prepare, whose buffers are too short for it.
    expectAfterRunning ({ { "f.prepare(512, 1); f.prepare(1000, 1); f.process(Buffer.create(4096))", "null" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "powerOfTwoSize must be ... a power of two!", "You must call prepare before process" }));

    // The refused size stays stored, so each setter that prepares again refuses it again.
    expectAfterRunning ({ { "f.setWindowType (f.Hann); f.setPhaseFunction (function (p, o) {}); f.process(Buffer.create(100))", "null" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ({ "powerOfTwoSize must be ... a power of two!", "powerOfTwoSize must be ... a power of two!",
                                                      "You must call prepare before process" }));

    expectAfterRunning ({ { "f.setOverlap(2.0); f.getSpectrum2DParameters().Oversampling", "128" },
                          { "f.setOverlap(0.9); f.getSpectrum2DParameters().Oversampling", "16" },
                          { "f.setOverlap(-1); f.getSpectrum2DParameters().Oversampling", "1" },
                          { "f.setOverlap(0.5); f.setOverlap(Math.sqrt(-1)); f.getSpectrum2DParameters().Oversampling", "2" },
                          { "[f.Rectangle, f.Triangle, f.Hamming, f.Hann, f.BlackmanHarris, f.Kaiser, f.FlatTop]", "[0, 1, 2, 3, 4, 5, 6]" } });
}

TEST_F (FFT, HandsEachFrameToTheFunctions)
{
    compile ("const f = Engine.createFFT(); var offsets = []; var phases = 0; var lowest = 0; var highest = -1000;"
             "f.setMagnitudeFunction (function (m, o) { offsets.push(o); for (v in m) { lowest = Math.min(lowest, v); "
             "highest = Math.max(highest, v); } }, true);"
             "f.setPhaseFunction (function (p, o) { phases++; });"
             "f.prepare (1024, 1); f.setOverlap (0.5);");

    expectAfterRunning ({ { "f.process (Buffer.create (2048))", "null" },
                          { "offsets", "[0, 512, 1024, 1536]" },
                          { "[phases, lowest, highest]", "[4, -100.0, -100.0]" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());

    // More channels than prepared are refused before anything is read.
    expectAfterRunning ({ { "f.process ([Buffer.create (64), Buffer.create (64)])", "null" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Channel amount mismatch"));
}

// Only a function replaces the magnitude function: anything else leaves it, and its decibel flag, as they were.
TEST_F (FFT, KeepsItsMagnitudeFunctionWhenGivenNoFunction)
{
    compile ("const f = Engine.createFFT(); var frames = 0; var lowest = 0;"
             "f.setMagnitudeFunction (function (m, o) { frames++; for (v in m) lowest = Math.min (lowest, v); }, false);"
             "f.prepare (512, 1); const silence = Buffer.create (512);");

    expectAfterRunning ({ { "f.process (silence); [frames, lowest]", "[1, 0.0]" },
                          { "f.setMagnitudeFunction (0, true); f.process (silence); [frames, lowest]", "[2, 0.0]" },
                          { "f.setMagnitudeFunction ('text', true); f.process (silence); [frames, lowest]", "[3, 0.0]" } });
    EXPECT_TRUE (takeSoftErrors().isEmpty());
}

TEST_F (FFT, RefusesAPrepareFromItsOwnFunction)
{
    compile ("const f = Engine.createFFT(); var frames = 0;"
             "f.setMagnitudeFunction (function (m, o) { frames++; f.prepare (256, 1); }, false); f.prepare (512, 1);");

    expectAfterRunning ({ { "f.process (Buffer.create (512)); frames", "1" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't prepare the FFT while it processes"));

    // Each of these prepares again: from inside the function it would wait for the lock, or leave the buffers short.
    compile ("const f = Engine.createFFT(); var frames = 0; function nothing (m, o) {}"
             "f.setMagnitudeFunction (function (m, o) { frames++; f.setMagnitudeFunction (nothing, true); f.setPhaseFunction (nothing);"
             "f.setEnableInverseFFT (true); }, false); f.prepare (512, 1);");

    expectAfterRunning ({ { "f.process (Buffer.create (512)); f.process (Buffer.create (512)); frames", "2" } });
    EXPECT_EQ (takeSoftErrors().size(), 6);

    // The window type is refused whole: kept, it would be in force with the window of the type before it.
    compile ("const f = Engine.createFFT(); f.setWindowType (f.Rectangle);"
             "f.setMagnitudeFunction (function (m, o) { f.setWindowType (f.Hann); }, false); f.prepare (512, 1);");

    expectAfterRunning ({ { "f.process (Buffer.create (512)); f.getSpectrum2DParameters().WindowType == f.Rectangle", "true" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't prepare the FFT while it processes"));
}

TEST_F (FFT, ResynthesisesWhatItAnalyses)
{
    compile ("const f = Engine.createFFT(); f.setEnableInverseFFT (true); f.setMagnitudeFunction (function (m, o) {}, false);"
             "f.prepare (256, 1); const b = Buffer.create (1024); for (i = 0; i < 1024; i++) b[i] = Math.sin (i * 0.3);");

    expectAfterRunning ({ { "const out = f.process (b); out.length", "1024" }, { "Math.abs (out[600]) > 0.01", "true" } });
}

// The magnitudes that reach the inverse transform are half the forward bins: with a rectangular window and no overlap,
// each channel comes back at half its level, in gain or through decibels and back.
TEST_F (FFT, ResynthesisesEachChannelAtHalfItsLevel)
{
    compile ("const l = Buffer.create (1024); const r = Buffer.create (1024);"
             "for (i = 0; i < 1024; i++) { l[i] = Math.sin (i * 2 * Math.PI * 8 / 256); r[i] = 0.5 * Math.cos (i * 2 * Math.PI * 3 / 256); }"
             "function worstOf (out) { var worst = 0; for (c = 0; c < 2; c++) for (i = 0; i < 1024; i++)"
             " worst = Math.max (worst, Math.abs (out[c][i] - 0.5 * [l, r][c][i])); return worst; }"
             "const f = Engine.createFFT(); f.setEnableInverseFFT (true); f.prepare (256, 2); var spectra = 0; var out = [];");

    for (const auto& [decibels, limit] : { std::pair { "false", "1.0e-5" }, { "true", "1.0e-3" } })
    {
        ASSERT_EQ (run (juce::String ("f.setMagnitudeFunction (function (m, o) { spectra = m.length; }, ") + decibels + ");"
                        "out = f.process ([l, r]);"),
                   "");
        EXPECT_EQ (evaluate (juce::String ("[out.length, spectra, worstOf (out) < ") + limit + "]"),
                   "[2, 2, true]")
            << decibels;
    }
}

TEST_F (FFT, DrawsAndDumpsItsSpectrum)
{
    TemporaryFolder folder;
    const auto path = (folder / "spectrum.png").getFullPathName().replace ("\\", "/");
    (folder / "spectrum.png").replaceWithText ("old");

    compile ("const f = Engine.createFFT(); f.setMagnitudeFunction (function (m, o) {}, false); f.prepare (512, 1);"
             "const b = Buffer.create (44100); for (i = 0; i < 44100; i++) b[i] = Math.sin (i * 0.1);"
             "const file = FileSystem.fromAbsolutePath ('" + path + "');");

    // Without an image nothing is written, and the file stays.
    expectAfterRunning ({ { "f.dumpSpectrum (file, false)", "false" } });
    EXPECT_EQ ((folder / "spectrum.png").loadFileAsString(), "old");

    expectAfterRunning ({ { "f.setEnableSpectrum2D (true); f.process (b); f.dumpSpectrum (file, false)", "true" },
                          { "f.dumpSpectrum (5, false)", "false" } });

    const auto image = juce::ImageFileFormat::loadFrom (folder / "spectrum.png");
    EXPECT_TRUE (image.isValid());
}

// Bin 0 of a constant signal is the sum of the window's weights times 2 / size. A Hann window of 512 weighs 255.5 in all,
// each half 127.75; the first frame leaves its first 256 samples unweighted.
TEST_F (FFT, WindowsEveryFrameButTheFirstHalfOfTheFirst)
{
    compile ("const f = Engine.createFFT(); var dc = [];"
             "f.setMagnitudeFunction (function (m, o) { dc.push (m[0]); }, false); f.prepare (512, 1);"
             "const ones = Buffer.create (1024); for (i = 0; i < 1024; i++) ones[i] = 1;");

    run ("f.process (ones); var rectangle = dc; dc = []; f.setWindowType (f.Hann); f.process (ones);");
    const auto expectBins = [this] (const char* list, std::initializer_list<double> expected)
    {
        ASSERT_EQ (evaluate (juce::String (list) + ".length"), juce::String ((int) expected.size()));
        int i = 0;

        for (const auto value : expected)
            EXPECT_NEAR (evaluate (juce::String (list) + "[" + juce::String (i++) + "]").getDoubleValue(), value, 1.0e-3) << list << " " << i;
    };

    expectBins ("rectangle", { 2.0, 2.0 });
    expectBins ("dc", { (256.0 + 127.75) * 2.0 / 512.0, 255.5 * 2.0 / 512.0 });
    EXPECT_EQ (evaluate ("f.getSpectrum2DParameters().WindowType"), "3");

    // A type that names no window weighs every sample but the unweighted half with 0.
    run ("dc = []; f.setWindowType (9); f.process (ones);");
    expectBins ("dc", { 1.0, 0.0 });
}

TEST_F (FFT, LoadsTheParametersOfItsSpectrogram)
{
    compile ("const f = Engine.createFFT();");

    expectAfterRunning ({ { "f.setSpectrum2DParameters ({ DynamicRange: 80, Gamma: 60, Nothing: 1 }); var p = f.getSpectrum2DParameters(); "
                            "[p.DynamicRange, p.Gamma, p.Nothing]",
                            "[80, 60, null]" },
                          { "f.setSpectrum2DParameters ({ Gamma: 500 }); f.getSpectrum2DParameters().Gamma", "150" },
                          { "f.getSpectrum2DParameters().DynamicRange", "80" } });
}

// A task that processes while the script prepares again with other sizes and windows: the frame under way keeps the
// buffers, window and size it started with.
TEST_F (FFT, APrepareWaitsForAProcessOnAnotherThread)
{
    compile ("const f = Engine.createFFT(); f.setMagnitudeFunction (function (m, o) {}, false); f.prepare (256, 1);"
             "const b = Buffer.create (8192); for (i = 0; i < 8192; i++) b[i] = Math.sin (i * 0.1);"
             "const started = Engine.createThreadSafeStorage(); const task = Engine.createBackgroundTask ('Analyser');"
             "task.callOnBackgroundThread (function (t) { while (! t.shouldAbort()) { f.process (b); started.store (1); } });");

    ASSERT_TRUE (pumpUntil ([this] { return evaluate ("started.load()") == "1"; }));

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (run ("f.prepare (2048, 1); f.setWindowType (f.Hann); f.setOverlap (0.5); f.prepare (256, 1); f.setWindowType (f.Rectangle); f.setOverlap (0);"), "");

    ASSERT_EQ (run ("task.sendAbortSignal (true);"), "");
    EXPECT_EQ (takeSoftErrors().joinIntoString ("|"), "");
}
} // namespace vexa::test
