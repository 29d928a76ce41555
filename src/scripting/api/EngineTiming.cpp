/*
 * Converts between milliseconds, samples and quarter beats, and between decibels, gain, pitch,
 * frequency and note names, for scripts. The quarter beat conversions all rest on
 * getSamplesPerQuarter(); the plain ones pass it the current tempo, and those ending in WithTempo
 * pass the script's. Tempo and sample rate are read anew at each call, so a script that stores a
 * result must convert again when either changes.
 */
#include "base/tempo/TempoDivisions.h"
#include "core/controller/MainController.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "scripting/api/Date.h"
#include "scripting/api/Engine.h"
#include "scripting/api/Synth.h"
#include "scripting/processors/HardcodedScriptProcessor.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace vexa::ScriptingApi
{
namespace
{
constexpr double defaultBpm = 120.0;

/** Without a known tempo the conversions use 120 BPM. */
double getCurrentBpm (const Engine& engine) noexcept
{
    // The test also turns down a negative tempo, so callers can divide by the result.
    const auto bpm = engine.controller.getBpm();
    return bpm > 0.0 ? bpm : defaultBpm;
}

double getSampleRate (const Engine& engine) noexcept { return engine.controller.getMainSynthChain()->getSampleRate(); }

/** Only a tempo of exactly 0 is replaced: a negative one is the script's to answer for. */
double getSamplesPerQuarter (double bpm, double sampleRate) noexcept
{
    // At 120 BPM and 48000 Hz, 60 / 120 is 0.5 seconds a beat, so 24000 samples, times the factor
    // of a quarter note.
    return 60.0 / (bpm == 0.0 ? defaultBpm : bpm) * (double) TempoDivisions::getFactor (TempoDivisions::quarterNote) * sampleRate;
}

double samplesForQuarters (double quarters, double bpm, double sampleRate) noexcept
{
    return getSamplesPerQuarter (bpm, sampleRate) * quarters;
}

// The inverse of samplesForQuarters(): both use the same samples per quarter, so a value survives
// the round trip but for rounding.
double quartersForSamples (double samples, double bpm, double sampleRate) noexcept
{
    return samples / getSamplesPerQuarter (bpm, sampleRate);
}

double getMilliSecondsForTempo (Engine& engine, int index)
{
    // In single precision throughout, as the tempo-synced modules compute it.
    const auto bpm = (float) getCurrentBpm (engine);
    return (double) (60.0f / bpm * TempoDivisions::getFactor (index) * 1000.0f);
}

// Sharps only, with middle C as C3: 60 / 12 - 2 is 3, so 60 gives "C3" and 61 "C#3". The lowest
// note, 0, is "C-2", and 127 is "G8".
juce::String getMidiNoteName (int noteNumber)
{
    // Outside 0 to 127 the name is empty.
    if (! juce::isPositiveAndBelow (noteNumber, 128))
        return {};

    return juce::MidiMessage::getMidiNoteName (noteNumber, true, false, 3) + juce::String (noteNumber / 12 - 2);
}

// Compares with each name that getMidiNoteName() makes, so only that exact spelling is found:
// "C#3" gives 61, but "Db3" and "c3" give -1.
int getMidiNoteFromName (const juce::String& name)
{
    for (int noteNumber = 0; noteNumber < 128; ++noteNumber)
        if (getMidiNoteName (noteNumber) == name)
            return noteNumber;

    return -1;
}

/** Inside an event callback of a MIDI script, the event's place in its block counts too. */
double getUptime (const Engine& engine)
{
    const auto* midiScript = engine.getScriptProcessor<JavascriptMidiProcessor>();
    const auto* builtIn = engine.getScriptProcessor<HardcodedScriptProcessor>();
    // Only these two kinds of processor offer a synth object here. For any other the offset stays
    // 0 and the plain uptime is returned.
    const auto* synth = midiScript != nullptr ? midiScript->getSynthObject() : builtIn != nullptr ? builtIn->getSynthObject() : nullptr;
    const auto offset = synth != nullptr ? synth->getEventTimestamp() : 0;
    // The offset is in samples: 480 at 48000 Hz adds 0.01 seconds.
    return engine.controller.getUptime() + (offset > 0 ? offset / getSampleRate (engine) : 0.0);
}

// The result never falls below -100 dB. Zero and negative gains take that value directly, as they
// have no logarithm; a gain of 0.5 gives about -6.02.
double getDecibelsForGainFactor (double gain)
{
    return gain > 0.0 ? std::max (-100.0, 20.0 * std::log10 (gain)) : -100.0;
}
} // namespace

void Engine::addTimingMethods()
{
    addMethod ("getHostBpm", [] (Engine& engine) { return getCurrentBpm (engine); });
    addMethod ("getTempoName", [] (int index) { return juce::String (TempoDivisions::getName (index)); }, Purity::Pure);
    addMethod<&getMilliSecondsForTempo> ("getMilliSecondsForTempo");

    addMethod ("getSamplesForMilliSeconds", [] (Engine& engine, double ms) { return ms / 1000.0 * getSampleRate (engine); });
    addMethod ("getMilliSecondsForSamples", [] (Engine& engine, double samples) { return samples / getSampleRate (engine) * 1000.0; });

    addMethod ("getQuarterBeatsForMilliSeconds",
               [] (Engine& engine, double ms)
               {
                   // Read once and used in both steps, so that the rate cancels out. At 120 BPM
                   // and 48000 Hz, 500 ms become 24000 samples, the length of one beat.
                   const auto rate = getSampleRate (engine);
                   return quartersForSamples (ms / 1000.0 * rate, getCurrentBpm (engine), rate);
               });
    addMethod ("getQuarterBeatsForSamples",
               [] (Engine& engine, double samples) { return quartersForSamples (samples, getCurrentBpm (engine), getSampleRate (engine)); });
    addMethod ("getSamplesForQuarterBeats",
               [] (Engine& engine, double quarters) { return samplesForQuarters (quarters, getCurrentBpm (engine), getSampleRate (engine)); });
    addMethod ("getMilliSecondsForQuarterBeats",
               [] (Engine& engine, double quarters)
               {
                   const auto rate = getSampleRate (engine);
                   return samplesForQuarters (quarters, getCurrentBpm (engine), rate) / rate * 1000.0;
               });

    addMethod ("getQuarterBeatsForMilliSecondsWithTempo",
               [] (Engine& engine, double ms, double bpm)
               {
                   // The script's tempo goes on unchecked; getSamplesPerQuarter() replaces a 0
                   // with the default.
                   const auto rate = getSampleRate (engine);
                   return quartersForSamples (ms / 1000.0 * rate, bpm, rate);
               });
    addMethod ("getQuarterBeatsForSamplesWithTempo",
               [] (Engine& engine, double samples, double bpm) { return quartersForSamples (samples, bpm, getSampleRate (engine)); });
    addMethod ("getSamplesForQuarterBeatsWithTempo",
               [] (Engine& engine, double quarters, double bpm) { return samplesForQuarters (quarters, bpm, getSampleRate (engine)); });
    addMethod ("getMilliSecondsForQuarterBeatsWithTempo",
               [] (Engine& engine, double quarters, double bpm)
               {
                   const auto rate = getSampleRate (engine);
                   return samplesForQuarters (quarters, bpm, rate) / rate * 1000.0;
               });

    // The counterpart of getDecibelsForGainFactor(): -100 dB and below is exact silence, not
    // 0.00001. Multiplying by 0.05 is the division by 20, so -20 dB gives 0.1.
    addMethod ("getGainFactorForDecibels", [] (double db) { return db > -100.0 ? std::pow (10.0, db * 0.05) : 0.0; }, Purity::Pure);
    addMethod<&getDecibelsForGainFactor> ("getDecibelsForGainFactor", Purity::Pure);
    // Equal temperament from note 69 at 440 Hz; note 57 gives 220. The 12.0 keeps the division
    // from being done in integers.
    addMethod ("getFrequencyForMidiNoteNumber", [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }, Purity::Pure);
    addMethod ("getPitchRatioFromSemitones", [] (double semitones) { return std::pow (2.0, semitones / 12.0); }, Purity::Pure);

    // The factor is 1200: the result is in cents, as it always has been.
    addMethod ("getSemitonesFromPitchRatio", [] (double ratio) { return 1200.0 * std::log2 (ratio); }, Purity::Pure);
    addMethod<&getMidiNoteName> ("getMidiNoteName", Purity::Pure);
    addMethod<&getMidiNoteFromName> ("getMidiNoteFromName", Purity::Pure);

    // The namespace is spelled out because the plain name would find the member function of Engine
    // first.
    addMethod ("getUptime", [] (Engine& e) { return ScriptingApi::getUptime (e); });
    addMethod<&Date::getSystemTimeISO8601> ("getSystemTime");
}

double Engine::getUptime() const { return ScriptingApi::getUptime (*this); }
} // namespace vexa::ScriptingApi
