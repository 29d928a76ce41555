#include "modules/sampler/ModulatorSamplerVoice.h"

#include "core/controller/SampleManager.h"
#include "core/services/log/DebugLogger.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleEnvelopeTable.h"

namespace vexa
{
namespace
{
/** Where a position measured from the start of playback lies in the sample, from 0 to 1, with a looping sample's
    position folded back into its loop.
*/
double getDisplayPosition (const StreamingSamplerSound& sample, double position)
{
    const auto reversed = sample.isReversed();

    if (sample.loops())
    {
        const auto start = (double) (reversed ? sample.getSampleEnd() - sample.getLoopEnd() : sample.getLoopStart() - sample.getSampleStart());
        const auto length = (double) sample.getLoopLength();

        if (position > start + length)
            position = start + std::fmod (position - start, length);
    }

    const auto proportion = std::clamp (position / std::max (1, sample.getSampleLength()), 0.0, 1.0);
    return reversed ? 1.0 - proportion : proportion;
}

/** The stretch ratio a voice plays with. One that is not a number would pass the clamp, so the voice plays unstretched. */
double toVoiceStretchRatio (double ratio) noexcept { return std::isnan (ratio) ? 1.0 : std::clamp (ratio, 0.0625, 2.0); }
} // namespace

ModulatorSamplerVoice::ModulatorSamplerVoice (ModulatorSampler* owner, int numMicPositions)
    : ModulatorSynthVoice (owner), sampler (*owner)
{
    for (int i = 0; i < std::max (1, numMicPositions); ++i)
    {
        streamingVoices.push_back (std::make_unique<StreamingSamplerVoice> (&owner->getMainController()->getSampleManager().getThreadPool()));
        streamingVoices.back()->setWorkBuffers (&owner->getSharedVoiceBuffer(), &owner->getSharedStretchBuffer());
    }

    // Each microphone position has a stereo pair of its own; the sampler's routing matrix takes them on from there.
    voiceBuffer.setSize (2 * (int) streamingVoices.size(), 0);
}

ModulatorSamplerVoice::~ModulatorSamplerVoice() = default;

void ModulatorSamplerVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& voice : streamingVoices)
        voice->prepare (sampleRate, samplesPerBlock);

    if (const auto numChannels = 2 * (int) streamingVoices.size(); voiceBuffer.getNumChannels() != numChannels)
    {
        voiceBuffer.setSize (numChannels, std::max (samplesPerBlock, voiceBuffer.getNumSamples()));
        voiceBuffer.clear();
    }

    for (auto& stage : lowPassStages)
    {
        stage.setSampleRate (sampleRate);
        stage.setNumChannels (voiceBuffer.getNumChannels());
        stage.setFrequency (20000.0);
    }
    stepBuffer.resize ((size_t) std::max (samplesPerBlock, 1));
}

void ModulatorSamplerVoice::setNonRealtime (bool isNonRealtime)
{
    nonRealtime = isNonRealtime;

    for (auto& voice : streamingVoices)
        voice->getLoader().setNonRealtime (isNonRealtime);
}

void ModulatorSamplerVoice::setLoaderBufferSize (int size)
{
    for (auto& voice : streamingVoices)
        voice->setLoaderBufferSize (size);
}

void ModulatorSamplerVoice::setTimestretchOptions (int mode, const juce::Identifier& engine, double tonality)
{
    // A voice of several microphone positions stretches them all with the default engine.
    const auto engineId = streamingVoices.size() > 1 ? juce::Identifier() : engine;

    for (auto& voice : streamingVoices)
    {
        voice->getTimeStretcher().setEnabled (mode != 0, engineId);
        voice->setTonality (std::clamp (tonality, 0.0, 1.0));
    }
}

void ModulatorSamplerVoice::setTimestretchRatio (double ratio) noexcept
{
    for (auto& voice : streamingVoices)
        voice->setStretchRatio (toVoiceStretchRatio (ratio));
}

//==============================================================================
void ModulatorSamplerVoice::startNote (int noteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (noteNumber, velocity, sound, pitchWheel);
    currentSound = dynamic_cast<ModulatorSamplerSound*> (sound);
    startNoteNumber = noteNumber;
    startVelocity = velocity;
    startPitchWheel = pitchWheel;

    if (currentSound == nullptr)
        return resetVoice();

    velocityGain = currentSound->getVelocityCrossfadeGain (juce::roundToInt (velocity * 127.0f));

    // A lazily loaded note starts later, when another note may have set the sampler's value.
    sampleStartValue = sampler.getSampleStartValue();

    for (auto& stage : lowPassStages)
        stage.reset();

    // A voice keeps its job when lazy loading ends, until its loaders are refreshed: until then it still loads what a
    // sound lacks, such as a microphone position that came back while the preload was put off.
    if (purger != nullptr && currentSound->hasUnloadedMic())
    {
        uptimeDelta = 1.0;
        return purger->start (*currentSound);
    }

    int offset = 0;

    if (const auto step = startStreaming (offset); step > 0.0)
    {
        voiceUptime = offset;
        uptimeDelta = step;
    }
    else
    {
        resetVoice();
    }
}

double ModulatorSamplerVoice::startStreaming (int& offset)
{
    const auto root = currentSound->getRootNote();
    const auto note = sampler.isPitchTrackingEnabled() ? std::clamp (startNoteNumber + getTransposeAmount(), 0, 127) : root;
    const auto startRange = (int) currentSound->getSampleProperty (SampleIds::SampleStartMod);
    const auto startValue = sampleStartValue;
    offset = startValue < 0.0f ? std::min ((int) -startValue, startRange) : (int) ((float) startRange * std::min (startValue, 1.0f));
    double firstStep = 0.0;

    for (size_t mic = 0; mic < streamingVoices.size(); ++mic)
    {
        auto& voice = *streamingVoices[mic];
        auto* streamed = currentSound->getSampleForMic ((int) mic);

        if (streamed == nullptr || ! streamed->isAvailable() || (int) mic >= sampler.getNumMicPositions()
            || ! sampler.getChannelData ((int) mic).enabled)
        {
            voice.resetVoice();
            continue;
        }

        voice.setPitchFactor (note, root, streamed, sampler.getMainController()->getGlobalPitchFactor());
        voice.setSampleStartOffset (offset);
        voice.setStretchRatio (toVoiceStretchRatio (sampler.getTimestretchRatioForVoice (getVoiceIndex())));
        voice.startNote (startNoteNumber, startVelocity, streamed, startPitchWheel);

        if (voice.isActive() && firstStep <= 0.0)
            firstStep = voice.getInitialStep();
    }

    return firstStep;
}

void ModulatorSamplerVoice::setPlayFromPurge (bool shouldLoadLazily)
{
    if (shouldLoadLazily && purger == nullptr)
        purger = std::make_unique<PlayFromPurger> (*this);
    else if (! shouldLoadLazily)
        purger = nullptr;
}

void ModulatorSamplerVoice::PlayFromPurger::start (ModulatorSamplerSound& soundToLoad)
{
    sound = &soundToLoad;
    voice.pendingStart = true;
    voice.waitingNote.fetch_add (1);

    if (voice.nonRealtime)
    {
        while (runJob() == Result::RunAgain)
        {
        }

        return;
    }

    // A job that was asked to stop keeps that flag until it is cleared here, or it would be queued again for ever. One
    // that is still loading for an earlier note goes on to this one; the entry added here then finds nothing to do.
    if (! isRunning())
    {
        resetState();
        stopAnswered = false;
    }

    voice.sampler.getMainController()->getSampleManager().getThreadPool().addJob (this);
}

SampleThreadPool::Job::Result ModulatorSamplerVoice::PlayFromPurger::runJob()
{
    for (;;)
    {
        const auto note = voice.waitingNote.load();
        auto* toLoad = sound.load();

        if (! voice.pendingStart || toLoad == nullptr || voice.loadedNote == note)
            return Result::Finished;

        const auto size = voice.sampler.getPreloadSizeForSounds();
        const auto countBytes = [toLoad]
        {
            size_t bytes = 0;

            for (auto* sample : toLoad->getStreamedSamples())
                if (sample->isAvailable())
                    bytes += sample->getMemoryUsage();

            return bytes;
        };
        const auto bytesBefore = countBytes();

        for (auto* sample : toLoad->getStreamedSamples())
        {
            // The note goes on waiting and loads on the next run.
            if (isStopRequested() && ! stopAnswered.exchange (true))
            {
                voice.sampler.countLoadedMemory (bytesBefore, countBytes());
                return Result::RunAgain;
            }

            try
            {
                if (sample->isAvailable())
                    sample->applyPreloadSize (size, false);
            }
            catch (const StreamingSamplerSound::LoadingError&)
            {
            }
        }

        // The memory that the sampler reports counts what came in.
        voice.sampler.countLoadedMemory (bytesBefore, countBytes());

        // Another note may have begun to wait meanwhile: then its sound is loaded next.
        if (voice.waitingNote == note)
        {
            voice.loadedNote = note;
            return Result::Finished;
        }
    }
}

float ModulatorSamplerVoice::getDiskUsage() noexcept
{
    auto usage = 0.0f;

    for (auto& streamingVoice : streamingVoices)
        usage += streamingVoice->getLoader().takeDiskUsage();

    return usage;
}

int ModulatorSamplerVoice::getMemoryUsage() const noexcept
{
    auto samples = 0;

    for (const auto& streamingVoice : streamingVoices)
        samples += 4 * streamingVoice->getLoader().getBufferSize();

    return samples;
}

void ModulatorSamplerVoice::stopNote (float velocity, bool allowTailOff) { ModulatorSynthVoice::stopNote (velocity, allowTailOff); }

void ModulatorSamplerVoice::resetVoice()
{
    // A waiting job sees this and starts nothing. Sounds are deleted only on the loading thread, where the job runs.
    pendingStart = false;
    waitingNote.fetch_add (1);

    if (getOwnerSynth()->isLastStartedVoice (this))
    {
        if (currentSound != nullptr)
            sampler.clearKeyState (startNoteNumber + getTransposeAmount());

        sampler.setDisplayPlayPosition (-1.0);
    }

    for (auto& voice : streamingVoices)
        voice->resetVoice();

    currentSound = nullptr;
    ModulatorSynthVoice::resetVoice();
}

void ModulatorSamplerVoice::checkRelease() { ModulatorSynthVoice::checkRelease(); }

bool ModulatorSamplerVoice::renderMic (int mic, juce::AudioSampleBuffer& target, int startSample, int numSamples, const float* steps,
                                       double totalStep)
{
    auto& voice = *streamingVoices[(size_t) mic];

    if (! voice.isActive())
        return false;

    voice.setPitchData (steps);
    voice.setPositionStep (uptimeDelta);
    voice.setSamplesToRead (totalStep);
    voice.renderNextBlock (target, startSample, numSamples);
    return voice.isActive() && voice.getLoadedSound() != nullptr;
}

void ModulatorSamplerVoice::calculateBlock (int startSample, int numSamples)
{
    auto* sound = currentSound;

    if (sound == nullptr)
        return resetVoice();

    if (pendingStart)
    {
        if (loadedNote.load() != waitingNote.load())
        {
            voiceBuffer.clear (startSample, numSamples);
            return;
        }

        pendingStart = false;
        int offset = 0;
        const auto step = startStreaming (offset);

        if (step <= 0.0)
            return resetVoice();

        // While it waited, the voice moved by a step of 1 times the pitch of its event and of the synth.
        const auto pitchFactor = uptimeDelta;
        uptimeDelta = step;
        saveBaseUptimeDelta();
        uptimeDelta = step * pitchFactor;
        voiceUptime = offset;
    }

    const auto location = streamingVoices.size() > 1 ? LogLocation::MultiMicSampleRendering : LogLocation::SampleRendering;
    const DebugLogger::ScopedPerformanceCheck timing (&sampler, location);

    uptimeDelta *= sound->getPitchFactor();

    if (auto* pitchTable = sound->getEnvelopeTable (1))
        uptimeDelta *= pitchTable->getValueAt (voiceUptime);

    const auto positionBefore = voiceUptime;
    const auto* pitch = getOwnerSynth()->getPitchValues();
    const float* steps = nullptr;
    auto totalStep = uptimeDelta * numSamples;

    if (pitch != nullptr && startSample + numSamples <= (int) stepBuffer.size())
    {
        totalStep = 0.0;

        for (int i = startSample; i < startSample + numSamples; ++i)
        {
            stepBuffer[(size_t) i] = (float) (uptimeDelta * pitch[i]);
            totalStep += stepBuffer[(size_t) i];
        }

        steps = stepBuffer.data();
    }

    bool playing = false;
    auto positionAfter = voiceUptime + totalStep;
    voiceBuffer.clear (startSample, numSamples);

    for (int mic = 0; mic < (int) streamingVoices.size(); ++mic)
    {
        if (! streamingVoices[(size_t) mic]->isActive() || 2 * mic + 1 >= voiceBuffer.getNumChannels())
            continue;

        // A view of the position's own pair: it refers to the voice buffer and allocates nothing.
        juce::AudioSampleBuffer pair (voiceBuffer.getArrayOfWritePointers() + 2 * mic, 2, voiceBuffer.getNumSamples());

        if (renderMic (mic, pair, startSample, numSamples, steps, totalStep))
        {
            // A stretching voice reads at its ratio, not at the pitch step: the position is where it has read to.
            positionAfter = streamingVoices[(size_t) mic]->getVoicePosition();
            playing = true;
        }

        if (const auto level = streamingVoices.size() > 1 ? sampler.getChannelData (mic).level : 1.0f; level != 1.0f)
            pair.applyGain (startSample, numSamples, level);
    }

    if (auto* logger = DebugLogger::findActive (*sampler.getMainController()))
        for (int channel = 0; channel < voiceBuffer.getNumChannels(); ++channel)
            logger->checkSampleData (&sampler, location, channel % 2 == 0,
                                     { voiceBuffer.getReadPointer (channel, startSample), (size_t) numSamples });

    voiceUptime = positionAfter;

    if (auto* first = sound->getSampleForMic (0); first != nullptr && getOwnerSynth()->isLastStartedVoice (this))
        sampler.setDisplayPlayPosition (getDisplayPosition (*first, voiceUptime));

    // The order is the synth's: the gain envelope of the sample, the voice effects, the gain modulation, the group
    // crossfade, the constant gains and balance, then the low-pass envelope.
    // An envelope that hardly moves within the block joins the constant gains instead of ramping.
    auto envelopeGain = 1.0f;

    if (auto* gainTable = sound->getEnvelopeTable (0))
    {
        const auto from = gainTable->getValueAt (positionBefore), to = gainTable->getValueAt (voiceUptime);

        if (std::abs (to - from) >= 0.001f)
        {
            for (int channel = 0; channel < voiceBuffer.getNumChannels(); ++channel)
                voiceBuffer.applyGainRamp (channel, startSample, numSamples, from, to);
        }
        else
        {
            envelopeGain = from;
        }
    }

    getOwnerSynth()->getEffectChain().renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
    applyGainModulation (startSample, numSamples);
    sampler.applyGroupCrossfade (getVoiceIndex(), sound->getRRGroup(), voiceBuffer, startSample, numSamples);

    const auto gain =
        envelopeGain * sound->getGainFactor() * sound->getNormalizationGain() * velocityGain * sampler.getGroupGain (sound->getRRGroup());

    for (int channel = 0; channel < voiceBuffer.getNumChannels(); ++channel)
    {
        const auto channelGain = gain * sound->getBalanceGain (channel % 2 == 1);

        if (channelGain != 1.0f)
            voiceBuffer.applyGain (channel, startSample, numSamples, channelGain);
    }

    if (auto* lowPass = sound->getEnvelopeTable (2))
    {
        const auto cutoff = std::clamp ((double) lowPass->getValueAt (positionBefore), 20.0, 20000.0);
        const FilterRenderData data { std::span (voiceBuffer.getArrayOfWritePointers(), (size_t) voiceBuffer.getNumChannels()), startSample,
                                      numSamples };

        for (int i = 0; i < sampler.getLowPassStageCount(); ++i)
        {
            lowPassStages[(size_t) i].setFrequency (cutoff);
            lowPassStages[(size_t) i].render (data);
        }
    }

    if (! playing)
        resetVoice();
}
} // namespace vexa
