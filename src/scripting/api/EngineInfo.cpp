/*
 * Registers the Engine methods that report on the project, the machine, the host and the running
 * synth tree, and a few that change global settings such as latency, pitch and sample rate. Short
 * queries are lambdas that forward to the controller; longer ones are free functions registered by
 * address. Nearly all state lives in the controller, so engines of one controller see each other's
 * changes. Sample reloading is the exception to direct calls: it is handed to the loading thread.
 * The play head is one shared object that is refreshed on request.
 */
#include "base/platform/DeviceSimulator.h"
#include "base/platform/Platform.h"
#include "core/controller/HostLink.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/MainController.h"
#include "core/controller/ProjectInfo.h"
#include "core/controller/SampleManager.h"
#include "core/controller/automation/MPEData.h"
#include "core/controller/automation/MidiControllerAutomationHandler.h"
#include "core/controller/files/FrontendHandler.h"
#include "core/controller/settings/AudioProcessorDriver.h"
#include "core/processors/ProcessorHelpers.h"
#include "core/processors/synths/ModulatorSynthChain.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/synths/WavetableSynth.h"
#include "pools/PoolCollection.h"
#include "pools/expansions/Expansion.h"
#include "pools/expansions/ExpansionHandler.h"
#include "scripting/api/Engine.h"
#include "scripting/api/Settings.h"
#include "scripting/language/VexaJavascriptEngine.h"

#include <mutex>

namespace vexa::ScriptingApi
{
namespace
{
juce::var getProjectInfo (Engine& engine)
{
    const auto& project = engine.controller.getProjectInfo();
    // A new DynamicObject has no owner yet; the var made by the return statement takes the first
    // reference and from then on controls its lifetime.
    auto* info = new juce::DynamicObject();
    info->setProperty ("Company", project.companyName);
    info->setProperty ("CompanyURL", project.companyURL);
    info->setProperty ("CompanyCopyright", project.companyCopyright);
    info->setProperty ("ProjectName", project.productName);
    info->setProperty ("ProjectVersion", project.version);
    info->setProperty ("EncryptionKey", project.encryptionKey);
    info->setProperty ("VEXABuild", getFrameworkVersion());
    // The date is fixed when this source file is compiled, so an incremental build that doesn't
    // recompile it keeps the earlier date.
    info->setProperty ("BuildDate", formatBuildDate (__DATE__));
    return info;
}

juce::var getSystemStats()
{
    using Stats = juce::SystemStats;
    auto* stats = new juce::DynamicObject();
    // Used for values the system may leave empty: an empty region becomes "US", while "DE" passes
    // through unchanged. The other properties are handed on as they come.
    const auto orDefault = [] (const juce::String& text, const char* fallback) { return text.isEmpty() ? juce::String (fallback) : text; };

    stats->setProperty ("OperatingSystemName", Stats::getOperatingSystemName());
    stats->setProperty ("OperatingSystem64Bit", Stats::isOperatingSystem64Bit());
    stats->setProperty ("LogonName", Stats::getLogonName());
    stats->setProperty ("FullUserName", Stats::getFullUserName());
    stats->setProperty ("ComputerName", Stats::getComputerName());
    stats->setProperty ("UserLanguage", orDefault (Stats::getUserLanguage(), "en"));
    stats->setProperty ("UserRegion", orDefault (Stats::getUserRegion(), "US"));
    stats->setProperty ("DisplayLanguage", Stats::getDisplayLanguage());
    stats->setProperty ("NumCpus", Stats::getNumCpus());
    stats->setProperty ("NumPhysicalCpus", Stats::getNumPhysicalCpus());
    stats->setProperty ("CpuSpeedInMegahertz", Stats::getCpuSpeedInMegahertz());
    stats->setProperty ("CpuVendor", Stats::getCpuVendor());
    stats->setProperty ("CpuModel", Stats::getCpuModel());
    stats->setProperty ("MemorySizeInMegabytes", Stats::getMemorySizeInMegabytes());
    return stats;
}

juce::var getDeviceResolution()
{
    const auto area = DeviceSimulator::getDisplayResolution();
    // Scripts read this by position: x, y, width, height, so the width is at index 2.
    return juce::Array<juce::var> { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
}

// Adds up the sample memory of the controller's own pools and of each expansion's pools, and gives
// it in megabytes.
double getMemoryUsage (Engine& engine)
{
    const auto usageOf = [] (const PoolCollection& pools)
    {
        // A pool collection may have no sound pool; it then counts as zero.
        const auto* sounds = pools.findSoundPool();
        return sounds != nullptr ? (double) sounds->getMemoryUsage() : 0.0;
    };

    auto bytes = usageOf (engine.controller.getPools());

    for (const auto* expansion : engine.controller.getExpansionHandler().getExpansions())
        bytes += usageOf (expansion->getPools());

    // Bytes to megabytes by 1024 twice: 3145728 bytes give 3.0.
    return bytes / 1024.0 / 1024.0;
}

bool setMinimumSampleRate (Engine& engine, double sampleRate) { return engine.controller.setMinimumSampleRate (sampleRate); }

void setLatencySamples (Engine& engine, int latency)
{
    // Without an audio processor the call does nothing. An unchanged value is skipped too, so a
    // script may set the same latency repeatedly without causing a change in the host.
    if (auto* processor = engine.controller.getHost().getAudioProcessor(); processor != nullptr && processor->getLatencySamples() != latency)
        processor->setLatencySamples (latency);
}

int getLatencySamples (Engine& engine)
{
    const auto* processor = engine.controller.getHost().getAudioProcessor();
    return processor != nullptr ? processor->getLatencySamples() : 0;
}

double getMasterPeakLevel (Engine& engine, int channel)
{
    const auto values = engine.controller.getMainSynthChain()->getDisplayValues();
    // Channel 0 is the left one; every other number gives the right one, with no range check.
    return channel == 0 ? values.outL : values.outR;
}

/** The sample maps are checked first; then each sampler of the tree reloads its map on the loading thread. */
void reloadAllSamples (Engine& engine)
{
    auto& controller = engine.controller;
    controller.getFrontendHandler().checkAllSampleReferences();

    // Runs later on another thread, so it captures only the controller, by reference, and walks
    // the tree when it runs. The samplers are thus those that exist then, not those at the time of
    // the script's call. The Processor argument is not used.
    const auto reload = [&controller] (Processor*)
    {
        // Collected first and reloaded afterwards, so no reload happens during the tree walk. A
        // sampler deleted in the meantime turns into a null reference and is skipped.
        juce::Array<juce::WeakReference<Processor>> samplers;

        for (auto* sampler : ProcessorIterator<ModulatorSampler> (controller.getMainSynthChain()))
            samplers.add (sampler);

        for (auto& sampler : samplers)
            if (auto* existing = dynamic_cast<ModulatorSampler*> (sampler.get()))
                existing->reloadSampleMap();

        return SafeFunctionCall::Status::OK;
    };

    // The script's call only hands the work over. Nothing is returned to it, so it can't take the
    // samples as loaded once this method returns.
    controller.getKillStateHandler().deferToThread (controller.getMainSynthChain(), reload, TargetThread::SampleLoadingThread);
}

// Only the first wavetable synth in the tree is asked; further ones don't add to the list. Without
// one the script gets a message and an undefined value, which differs from the empty array of a
// synth that has no tables.
juce::var getWavetableList (Engine& engine)
{
    const auto* synth = ProcessorHelpers::getFirstProcessorWithType<WavetableSynth> (engine.controller.getMainSynthChain());

    if (synth == nullptr)
    {
        engine.reportSoftError ("You need at least one Wavetable synthesiser in your signal chain for this method");
        return {};
    }

    juce::Array<juce::var> names;

    for (const auto& name : synth->getWavetableList())
        names.add (name);

    return names;
}

/** The controller's host information: one object for the controller's lifetime, which every engine of it shares. */
struct HostInformation
{
    // Guards the writers against each other: several engines of one controller may call
    // getPlayHead at the same time.
    std::mutex lock;
    // The var is const, so it refers to the same object throughout; the properties of that object
    // still change.
    const juce::var object { new juce::DynamicObject() };
};

/** The last block's position, in the controller's one object. It is written here and not by the block: the audio thread
    may not allocate, and scripts on other threads read the object without a lock. So it holds the values of the last call.
*/
juce::var getPlayHead (Engine& engine)
{
    auto& hostInfo = engine.controller.getService<HostInformation>();
    const std::scoped_lock guard (hostInfo.lock);

    // Copied while the lock is held. If it were read before, a call that waited for the lock could
    // write an older position over a newer one.
    const auto position = engine.controller.getLastPosition();
    auto& info = *hostInfo.object.getDynamicObject();
    info.setProperty ("bpm", position.bpm);
    info.setProperty ("timeSigNumerator", position.timeSigNumerator);
    info.setProperty ("timeSigDenominator", position.timeSigDenominator);
    info.setProperty ("timeInSamples", position.timeInSamples);
    info.setProperty ("timeInSeconds", position.timeInSeconds);
    info.setProperty ("editOriginTime", position.editOriginTime);
    info.setProperty ("ppqPosition", position.ppqPosition);
    info.setProperty ("ppqPositionOfLastBarStart", position.ppqPositionOfLastBarStart);
    info.setProperty ("isPlaying", position.isPlaying);
    info.setProperty ("isRecording", position.isRecording);
    info.setProperty ("ppqLoopStart", position.ppqLoopStart);
    info.setProperty ("ppqLoopEnd", position.ppqLoopEnd);
    info.setProperty ("isLooping", position.isLooping);
    // This is the shared object, not a snapshot. If a script keeps it at 120 bpm and a later call
    // writes 140, the kept one reads 140 too; a script that wants to compare positions must copy
    // the numbers out.
    return hostInfo.object;
}

void extendTimeOut (Engine& engine, int milliseconds)
{
    // Either the script host or its engine may be null; then there is no running time limit to
    // extend and the call is ignored.
    if (auto* scriptEngine = engine.getScriptHost() != nullptr ? engine.getScriptHost()->getScriptEngine() : nullptr)
        scriptEngine->extendTimeLimit (milliseconds);
}
} // namespace

void Engine::addInfoMethods()
{
    addMethod<&getProjectInfo> ("getProjectInfo");
    addMethod ("getName", [] (Engine& engine) { return engine.controller.getProjectInfo().productName; });
    addMethod ("getVersion", [] (Engine& engine) { return engine.controller.getProjectInfo().version; });
    addMethod ("getOS", [] { return juce::String (platform::getSystemName()); });
    addMethod<&getSystemStats> ("getSystemStats");
    addMethod ("getDeviceType", [] { return DeviceSimulator::getDeviceTypeName(); });
    addMethod<&getDeviceResolution> ("getDeviceResolution");
    // The next two answers are constants, so scripts that branch on them always take the same path
    // here.
    addMethod ("isPlugin", [] { return true; });
    addMethod ("isVexa", [] { return false; });

    addMethod ("allNotesOff", [] (Engine& engine) { engine.controller.allNotesOff(); });
    addMethod ("setHostBpm", [] (Engine& engine, double bpm) { engine.controller.getSettingManager().globalBPM = bpm; });
    addMethod ("getCpuUsage", [] (Engine& engine) { return (double) engine.controller.getCpuUsage(); });
    addMethod ("getNumVoices", [] (Engine& engine) { return engine.controller.getMainSynthChain()->getNumActiveVoices(); });
    addMethod<&getMemoryUsage> ("getMemoryUsage");
    addMethod ("getSampleRate", [] (Engine& engine) { return engine.controller.getMainSynthChain()->getSampleRate(); });
    // The block size is asked of the script's own processor, and is 0 if the engine has none. A
    // script that divides by it or sizes buffers with it must allow for that.
    addMethod ("getBufferSize",
               [] (Engine& engine)
               {
                   const auto* script = engine.getScriptProcessor<Processor>();
                   return script != nullptr ? script->getLargestBlockSize() : 0;
               });
    addMethod ("getNumPluginChannels", [] { return 2; });
    addMethod<&setMinimumSampleRate> ("setMinimumSampleRate");
    addMethod ("setMaximumBlockSize", [] (Engine& engine, int size) { engine.controller.setMaximumBufferSize (size); });
    addMethod<&getMasterPeakLevel> ("getMasterPeakLevel");
    // The factor of 1.0 tells scripts that control-rate values come at the full sample rate.
    addMethod ("getControlRateDownsamplingFactor", [] { return 1.0; });
    addMethod<&setLatencySamples> ("setLatencySamples");
    addMethod<&getLatencySamples> ("getLatencySamples");

    addMethod ("setGlobalPitchFactor",
               [] (Engine& engine, double semitones)
               {
                   // A pitch that is not a number would reach every voice as one, since clamping lets it through.
                   if (! std::isnan (semitones))
                       engine.controller.setGlobalPitchFactor (std::pow (2.0, std::clamp (semitones, -12.0, 12.0) / 12.0));
               });
    // The inverse of the setter, back in semitones: a factor of 0.5 gives -12. After a clamped
    // call it returns the clamped value, not the one the script passed.
    addMethod ("getGlobalPitchFactor", [] (Engine& engine) { return 12.0 * std::log2 (engine.controller.getGlobalPitchFactor()); });

    addMethod ("getPreloadProgress", [] (Engine& engine) { return engine.controller.getSampleManager().getPreloadProgress(); });
    addMethod ("getPreloadMessage", [] (Engine& engine) { return engine.controller.getSampleManager().getPreloadMessage(); });
    addMethod<&reloadAllSamples> ("reloadAllSamples");
    addMethod<&getWavetableList> ("getWavetableList");

    addMethod ("getSettingsWindowObject", [] { return juce::var(); });
    // Zoom and disk mode are forwarded to Settings with the controller, so their rules are kept
    // there and not repeated here.
    addMethod ("getZoomLevel", [] (Engine& engine) { return Settings::getZoomLevel (engine.controller); });
    addMethod ("setZoomLevel", [] (Engine& engine, double level) { Settings::setZoomLevel (engine.controller, level); });
    addMethod ("setDiskMode", [] (Engine& engine, int mode) { Settings::setDiskMode (engine.controller, mode); });

    addMethod ("isMpeEnabled", [] (Engine& engine) { return engine.controller.getMidiAutomationHandler().getMPEData().isMpeEnabled(); });
    // No script processor of this runtime shows its compile progress, so there is nothing to record it in.
    addMethod ("setCompileProgress", [] (const juce::var&) {});
    addMethod<&extendTimeOut> ("extendTimeOut");
    addMethod<&getPlayHead> ("getPlayHead");
}
} // namespace vexa::ScriptingApi
