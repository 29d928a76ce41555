/*
 * Checks how scripts reach the controller's shared audio files and its global font. The fixture
 * writes two wave files, packs them and restores the pack into the audio-file pool, so the tests
 * find them as embedded files under their project-folder references. Loading a file through the
 * pool changes the order in which a script sees the list. The font test listens to the registry's
 * broadcaster, whose calls arrive through the message loop.
 */
#include "core/controller/FontRegistry.h"
#include "pools/PoolFixtures.h"
#include "scripting/processors/ScriptFixture.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

namespace vexa::test
{
namespace
{
/** An audio-file pool with two embedded files: a stereo one of 100 samples and a mono one of 50. */
struct EnginePools : ScriptFixture
{
    EnginePools()
    {
        pool.getDataProvider().restorePool (
            packPool (FileHandlerBase::AudioFiles, { writeAudio (folder / "Stereo.wav", 2, 100), writeAudio (folder / "Mono.wav", 1, 50) }));
        compile ("var unused;");
    }

    TemporaryFolder folder;
    // The controller belongs to the base class and is therefore built before this reference is
    // bound.
    AudioFilePool& pool = controller.getPools().getAudioFilePool();
};
} // namespace

TEST_F (EnginePools, ListsTheLoadedFilesFirstAndThenTheEmbeddedOnes)
{
    EXPECT_EQ (evaluate ("Engine.loadAudioFilesIntoPool()"), "[{PROJECT_FOLDER}Stereo.wav, {PROJECT_FOLDER}Mono.wav]");

    // Mono was packed second, so its move to the front of the list can only come from this load.
    const auto mono = pool.loadFromReference ({ &controller, "{PROJECT_FOLDER}Mono.wav", FileHandlerBase::AudioFiles });
    ASSERT_TRUE (mono);
    EXPECT_EQ (evaluate ("Engine.loadAudioFilesIntoPool()"), "[{PROJECT_FOLDER}Mono.wav, {PROJECT_FOLDER}Stereo.wav]");
}

TEST_F (EnginePools, LoadsAnAudioFileIntoOneBufferPerChannel)
{
    // The constants s and m stay defined for later rows. The last row looks at one sample to show
    // that the buffers hold audio and not just the right lengths.
    expectAfterRunning ({ { "const s = Engine.loadAudioFileIntoBufferArray('{PROJECT_FOLDER}Stereo.wav'); [s.length, s[0].length, s[1].length]",
                            "[2, 100, 100]" },
                          { "const m = Engine.loadAudioFileIntoBufferArray('{PROJECT_FOLDER}Mono.wav'); [m.length, m[0].length]", "[1, 50]" },
                          { "Math.abs (s[0][10]) > 0", "true" } });
    EXPECT_EQ (takeSoftErrors(), juce::StringArray());

    EXPECT_EQ (evaluate ("Engine.loadAudioFileIntoBufferArray('{PROJECT_FOLDER}Missing.wav')"), "null");
    EXPECT_EQ (takeSoftErrors(), juce::StringArray ("Can't load audio file {PROJECT_FOLDER}Missing.wav"));
}

TEST_F (EnginePools, SetsTheGlobalFontAndGoesBackToTheDefault)
{
    struct Changes
    {
        int number = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Changes)
    } changes;

    auto& fonts = controller.getFonts();
    fonts.getGlobalFontBroadcaster().addListener (changes, [] (Changes& self) { ++self.number; }, false);

    // The text is split into a typeface and a style: 'Serif Bold' becomes Serif with the bold
    // flag.
    ASSERT_EQ (run ("Engine.setGlobalFont('Serif Bold');"), "");
    EXPECT_EQ (fonts.getGlobalFont().getTypefaceName(), "Serif");
    EXPECT_TRUE (fonts.getGlobalFont().isBold());
    EXPECT_EQ (fonts.getGlobalFont().getHeight(), 14.0f);
    ASSERT_TRUE (pumpUntil ([&] { return changes.number == 1; }));

    ASSERT_EQ (run ("Engine.setGlobalFont('');"), "");
    // A fresh registry supplies the default font to compare with.
    EXPECT_EQ (fonts.getGlobalFont(), FontRegistry().getGlobalFont());
    ASSERT_TRUE (pumpUntil ([&] { return changes.number == 2; }));
    // The listener is a local object, so it is taken off before it goes out of scope.
    fonts.getGlobalFontBroadcaster().removeListener (&changes);
}
} // namespace vexa::test
