/*
 * Plays an instance under a fresh temporary home for each way in which its configuration files can
 * be broken, and compares the sound with that of an instance whose home was untouched. The healthy
 * run comes first and yields the expected samples; each case then breaks its home, gives up the
 * rights that would get round file modes, and plays the same noise. The sound must match to the
 * sample in each case, while the overlay message must appear only where the data folder can't be
 * written to.
 */
#include "core/controller/MainController.h"
#include "frontend/FrontendProcessor.h"
#include "project/Halvane.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vexa::test
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

/** Keeps the calling thread, and the threads it starts, from writing where the file modes forbid it, even as root. */
class WithoutOverridingFileModes
{
public:
    WithoutOverridingFileModes()
    {
        // The header's process id of 0 means the calling thread. If the rights can't be read,
        // nothing is changed and the destructor has nothing to put back.
        if (syscall (SYS_capget, &header, saved) == 0)
        {
            __user_cap_data_struct reduced[2] { saved[0], saved[1] };
            // The three rights are bits 1, 2 and 3, so the mask takes 0b1110 out of the first
            // word; version 3 keeps bits 32 and up in the second. Only the effective set shrinks:
            // the permitted set stays, which is what lets the destructor raise them again.
            reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            changed = syscall (SYS_capset, &header, reduced) == 0;
        }
    }

    ~WithoutOverridingFileModes()
    {
        if (changed)
            syscall (SYS_capset, &header, saved);
    }

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool changed = false;
};

// JUCE resolves "~" as the File is made, so the path is built anew on each call and belongs to the
// home in force at that moment.
juce::File getDataFolder() { return juce::File ("~/.config/Brannox/ZT Halvane v1"); }

struct Outcome
{
    Buffer output;
    std::optional<OverlayMessageBroadcaster::Message> message;
};

/** Makes an instance, opens and closes its window, renders the noise and destroys it. */
Outcome play (const Buffer& noise)
{
    FrontendProcessor plugin (project::describeProduct());
    plugin.prepareToPlay (44100.0, 512);
    // The caller owns the editor that is returned, so deleting it is what closes the window.
    delete plugin.createEditorIfNeeded();

    auto output = noise;
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        // Refers to the output's own memory, so the plug-in renders in place. With 4000 samples
        // there are seven blocks of 512 and a last one of 416.
        Buffer block (output.getArrayOfWritePointers(), 2, start, std::min (512, output.getNumSamples() - start));
        plugin.processBlock (block, midi);
    }

    // Messages still queued are delivered before the overlay is asked for its last one.
    pumpPending();
    return { output, plugin.getMainController().getLastOverlayMessage() };
}

void write (const juce::File& file, const juce::String& text)
{
    // Makes the missing parents too, so that a case can name a file deep in an empty home.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

class DataFolder : public testing::Test
{
protected:
    const Buffer noise = makeNoise (2, 4000, 1, 0.5f);
};
} // namespace

TEST_F (DataFolder, APluginWithABrokenDataFolderStillSoundsAndSaysWhatIsWrong)
{
    Buffer expected;
    {
        const TemporaryHome home;
        const auto fresh = play (noise);
        // The streamed text is evaluated only when the assertion fails, and then there is a
        // message to read.
        ASSERT_FALSE (fresh.message.has_value()) << fresh.message->text;
        ASSERT_TRUE (getDataFolder().isDirectory());
        expected = fresh.output;
    }

    struct Case
    {
        const char* name;
        std::function<void()> breakIt;
        const char* complaint; ///< What the overlay must say; empty where nothing that matters is wrong.
    };

    const Case cases[] {
        { "the configuration folder is a file", [] { write (juce::File ("~/.config"), "x"); }, "can't be made" },
        { "the data folder is a file", [] { write (getDataFolder(), "x"); }, "can't be made" },
        { "the home folder is read-only", [] { juce::File ("~").setReadOnly (true); }, "can't be made" },
        { "the data folder is read-only",
          []
          {
              // The folder must exist before its mode can be changed.
              getDataFolder().createDirectory();
              getDataFolder().setReadOnly (true);
          },
          "is read-only" },
        { "the settings are not text",
          []
          {
              write (getDataFolder().getChildFile ("GeneralSettings.xml"), juce::String::repeatedString ("\xff\xfe<", 100));
              write (getDataFolder().getChildFile ("DeviceSettings.xml"), "<DEVICESETUP");
          },
          "" },
        { "the settings are out of range",
          []
          {
              write (getDataFolder().getChildFile ("GeneralSettings.xml"),
                     "<GLOBAL_SETTINGS DISK_MODE=\"-7\" SCALE_FACTOR=\"1e300\" MIDI_CHANNELS=\"-1\" VOICE_AMOUNT_MULTIPLIER=\"1000000\" "
                     "OPEN_GL=\"2\" SAMPLES_FOUND=\"nan\"/>");
          },
          "" },
        { "the sample link names nothing sane",
          [] { write (getDataFolder().getChildFile ("LinkLinux"), juce::String::repeatedString ("../", 50) + "proc/self/x\n\x01"); },
          "" },
        { "the preset folder is a file", [] { write (getDataFolder().getChildFile ("User Presets"), "x"); }, "" },
        { "a preset is corrupt",
          [] { write (getDataFolder().getChildFile ("User Presets/Broken.preset"), "<Preset><Preset><"); },
          "" },
        { "the shared folder is a file", [] { write (juce::File ("~/.config/VEXA"), "x"); }, "" },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.name);
        // The order matters: the home is made, then broken with full rights, and only then are the
        // rights dropped. At the end of the pass they go in reverse, so the rights are back before
        // the home goes.
        const TemporaryHome home;
        each.breakIt();

        const WithoutOverridingFileModes asAnOrdinaryUser;
        const auto outcome = play (noise);

        // No tolerance: a broken folder may not change a single sample.
        EXPECT_EQ (getLargestDifference (outcome.output, expected), 0.0f);

        // The case must really keep files out, even from a test that runs as root.
        EXPECT_EQ (getDataFolder().getChildFile ("probe").create().wasOk(), juce::String (each.complaint).isEmpty());

        if (juce::String (each.complaint).isEmpty())
            EXPECT_FALSE (outcome.message.has_value()) << outcome.message->text;
        else
            EXPECT_TRUE (outcome.message.has_value() && outcome.message->text.contains (each.complaint))
                << (outcome.message ? outcome.message->text : "no message");
    }
}
} // namespace vexa::test
