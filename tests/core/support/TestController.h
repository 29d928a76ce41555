#pragma once

#include "base/async/Prompts.h"
#include "core/controller/HostLink.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"

#include <thread>

namespace vexa::test
{
/** A host whose transport the test sets. */
struct TestHost : HostLink, juce::AudioPlayHead
{
    juce::AudioPlayHead* getHostPlayHead() override { return hasPlayHead ? this : nullptr; }
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    void quit() override { hasQuit = true; }

    bool hasPlayHead = false, hasQuit = false;
    juce::Optional<PositionInfo> position;
};

/** Notes the titles of what it is asked, and answers as it has been told to. */
struct TestPrompts : Prompts
{
    void showMessage (const juce::String& title, const juce::String& text, Severity severity) override
    {
        titles.add (title);
        texts.add (text);
        severities.push_back (severity);
    }

    void askQuestion (const juce::String& title, const juce::String& text, Severity, Reply<bool> reply) override
    {
        titles.add (title);
        texts.add (text);
        juce::MessageManager::callAsync ([reply, answer = agrees] { reply (answer); });
    }

    /** Takes the next of the text answers, or cancels when there is none. */
    void askForText (const juce::String& title, const juce::String&, const juce::String&, Reply<std::optional<juce::String>> reply) override
    {
        titles.add (title);
        std::optional<juce::String> answer;

        if (! textAnswers.isEmpty())
        {
            answer = textAnswers[0];
            textAnswers.remove (0);
        }

        juce::MessageManager::callAsync ([reply, answer] { reply (answer); });
    }

    void chooseFile (const FileRequest& request, Reply<std::optional<juce::File>> reply) override
    {
        titles.add (request.title);
        juce::MessageManager::callAsync ([reply, answer = file] { reply (answer); });
    }

    juce::StringArray titles, texts; ///< of the messages and questions, in order
    std::vector<Severity> severities; ///< of the messages
    bool agrees = false;
    std::optional<juce::File> file;
    juce::StringArray textAnswers;
};

/** A product whose data folder nothing else in the test program uses. */
inline ProjectInfo makeTestProject()
{
    ProjectInfo project;
    project.companyName = "Tests";
    project.productName = juce::Uuid().toString();
    project.version = "1.0.0";
    return project;
}

/** An unprepared controller with settings of its own. Until it has rendered a block, deferred jobs run at once. */
struct TestController : MainController
{
    explicit TestController (ProjectInfo project = makeTestProject()) : MainController (std::move (project))
    {
        setHost (&testHost);
        setPrompts (&testPrompts);
    }

    ~TestController() override { shutDown(); }

    /** Renders a block of a constant on the calling thread. */
    juce::AudioBuffer<float> render (int numSamples, float level = 1.0f, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), level, numSamples);

        juce::MidiBuffer midi;
        renderBlock (buffer, midi);
        return buffer;
    }

    TestHost testHost;
    TestPrompts testPrompts;
};

/** Renders blocks of ones on a thread of its own for as long as it exists. The controller must be prepared. */
class TestAudioThread
{
public:
    /** Gets each rendered block, on that thread. */
    using Observer = std::function<void (const juce::AudioBuffer<float>&)>;

    /** Returns once the first block has been rendered. */
    explicit TestAudioThread (TestController& controller, Observer observer = {})
        : thread (
            [this, &controller, observer]
            {
                for (; ! shouldStop; ++numBlocks)
                {
                    const auto block = controller.render (controller.getMaximumChunkSize());

                    if (observer != nullptr)
                        observer (block);

                    juce::Thread::sleep (1);
                }
            })
    {
        waitForBlocks (1);
    }

    ~TestAudioThread()
    {
        shouldStop = true;
        thread.join();
    }

    void waitForBlocks (int count) const
    {
        for (const auto goal = numBlocks + count; numBlocks < goal;)
            juce::Thread::sleep (1);
    }

private:
    std::atomic<bool> shouldStop { false };
    std::atomic<int> numBlocks { 0 };
    std::thread thread;
};
} // namespace vexa::test
