#pragma once

#include "base/tempo/TempoDivisions.h"
#include "nodes/library/control/ControlBase.h"
#include "nodes/runtime/TempoListenerRegistration.h"
#include "nodes/runtime/voices/PolyData.h"

namespace nodalis::control
{
/** A node that hears the tempo and the transport of its network. It registers at the first prepare whose specs bring a
    tempo syncer, and leaves the syncer when it goes.
*/
class clock_base : public mothernode, public vexa::TempoListener
{
protected:
    void prepareClock (const PrepareSpecs& specs)
    {
        registration.registerAt (specs);
        polyHandler = specs.polyHandler;
    }

    /** False for a polyphonic node asked outside its voices. */
    bool isInVoice() const noexcept
    {
        const auto* handler = polyHandler.load();
        return handler == nullptr || handler->getVoiceIndex() != plyx::Types::PolyHandler::allVoices;
    }

    /** Sends the shared state once to each voice: true, with the value, when it differs from what that voice last sent. */
    template <typename T, int NumVoices>
    static bool sendOnceEachVoice (PolyData<T, NumVoices>& lastSent, T current, double& value) noexcept
    {
        auto& sent = lastSent.get();

        if (sent == current)
            return false;

        sent = current;
        value = (double) current;
        return true;
    }

    std::atomic<plyx::Types::PolyHandler*> polyHandler { nullptr };

private:
    TempoListenerRegistration registration { *this };
};

/** What the editor of a tempo node reads, whatever its voice count. */
struct tempo_sync_base
{
    virtual ~tempo_sync_base() = default;

    /** The duration that the first voice sends now, in milliseconds. Any thread; no lock. */
    virtual double getDisplayTime() const noexcept = 0;
};

/** Sends a note value's length at the host's tempo, times the multiplier, in milliseconds; or, off, its unsynced time. */
template <int NumVoices>
class tempo_sync : public VexaDspBase, public clock_base, public tempo_sync_base, polyphonic_base, flags_base
{
public:
    static constexpr NodeTraits traits { .id = "tempo_sync",
                                         .description = "Sends the tempo duration as modulation signal",
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true };

    tempo_sync() : polyphonic_base (traits.id), flags_base (traits.id, { PropertyIds::IsProcessingVexaEvent, PropertyIds::UseUnnormalisedModulation })
    {
    }

    ~tempo_sync() override = default;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&tempo_sync::setTempo> (this, { .name = "Tempo",
                                                 .max = vexa::TempoDivisions::numDivisions - 1,
                                                 .step = 1.0,
                                                 .valueNames = vexa::TempoDivisions::getNames() });
        list.add<&tempo_sync::setMultiplier> (this, { .name = "Multiplier", .min = 1.0, .max = 16.0, .step = 1.0, .defaultValue = 1.0 });
        list.add<&tempo_sync::setEnabled> (this, { .name = "Enabled", .step = 1.0 });
        list.add<&tempo_sync::setUnsyncedTime> (this, { .name = "UnsyncedTime", .max = 1000.0, .step = 0.1, .defaultValue = 200.0 });
    }

    void setTempo (double value) noexcept
    {
        const auto index = std::isnan (value) ? 0 : (int) std::clamp (value, 0.0, vexa::TempoDivisions::numDivisions - 1.0);
        update ([index] (TempoState& s) { s.tempoIndex = index; });
    }

    void setMultiplier (double value) noexcept
    {
        update ([value] (TempoState& s) { s.multiplier = std::clamp (value, 1.0, 32.0); });
    }

    void setEnabled (double value) noexcept
    {
        update ([value] (TempoState& s) { s.enabled = value > 0.5; });
    }

    void setUnsyncedTime (double value) noexcept
    {
        update ([value] (TempoState& s) { s.unsyncedTime = value; });
    }

    void tempoChanged (double newBpm) override
    {
        update ([newBpm] (TempoState& s) { s.bpm = newBpm; });
    }

    void prepare (const PrepareSpecs& specs)
    {
        prepareClock (specs);
        states.prepare (specs);
    }

    double getDisplayTime() const noexcept override { return states.getFirst().currentTime; }

    bool handleModulation (double& value) noexcept
    {
        if (! isInVoice())
            return false;

        auto& state = states.get();

        if (state.currentTime == state.lastSent)
            return false;

        value = state.lastSent = state.currentTime;
        return true;
    }

private:
    struct TempoState
    {
        void refresh() noexcept
        {
            currentTime = enabled ? (double) vexa::TempoDivisions::getMilliseconds (bpm, tempoIndex) * multiplier : unsyncedTime;
        }

        double currentTime = 500.0, lastSent = 0.0;
        bool enabled = false;
        double unsyncedTime = 0.0, multiplier = 1.0;
        int tempoIndex = 8;
        double bpm = 120.0;
    };

    template <typename Change>
    void update (Change&& change) noexcept
    {
        for (auto& state : states)
        {
            change (state);
            state.refresh();
        }
    }

    PolyData<TempoState, NumVoices> states;
};

/** Sends 1 when the transport starts and 0 when it stops, once in each voice. */
template <int NumVoices>
class transport : public VexaDspBase, public clock_base, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "transport",
                                         .description = "Sends a modulation signal when the transport state changes",
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true };

    transport() : polyphonic_base (traits.id) {}
    ~transport() override = default;

    void onTransportChange (bool isNowPlaying, double) override { playing = isNowPlaying; }

    void prepare (const PrepareSpecs& specs)
    {
        prepareClock (specs);
        lastSent.prepare (specs);
    }

    bool handleModulation (double& value) noexcept { return sendOnceEachVoice (lastSent, playing.load(), value); }

private:
    std::atomic<bool> playing { false };
    PolyData<bool, NumVoices> lastSent;
};

/** Sends where the transport started, or was resynchronised, inside a loop of a note value times the multiplier: 0 to 1.
    It is no running ramp.
*/
template <int NumVoices>
class ppq : public VexaDspBase, public clock_base, polyphonic_base
{
public:
    static constexpr NodeTraits traits { .id = "ppq",
                                         .description = "Sends a modulation signal with the playback position in quarters when the clock starts.",
                                         .isPoly = NumVoices > 1,
                                         .hasModulationOutput = true };

    ppq() : polyphonic_base (traits.id) {}
    ~ppq() override = default;

    void createParameters (NodeParameterDataList& list)
    {
        list.add<&ppq::setTempo> (this, { .name = "Tempo",
                                          .max = vexa::TempoDivisions::numDivisions - 1,
                                          .step = 1.0,
                                          .defaultValue = (double) vexa::TempoDivisions::quarterNote,
                                          .valueNames = vexa::TempoDivisions::getNames() });
        list.add<&ppq::setMultiplier> (this, { .name = "Multiplier", .min = 1.0, .max = 16.0, .step = 1.0, .defaultValue = 1.0 });
    }

    /** The whole part of the value; an index past the list is a quarter note, and one below it the first. */
    void setTempo (double value) noexcept
    {
        const auto index = std::isnan (value) ? 0.0 : std::max (std::trunc (value), 0.0);
        tempoIndex = index < vexa::TempoDivisions::numDivisions ? (int) index : vexa::TempoDivisions::quarterNote;
        updateLoop();
    }

    void setMultiplier (double value) noexcept
    {
        multiplier = std::clamp (value, 1.0, 64.0);
        updateLoop();
    }

    void onTransportChange (bool isNowPlaying, double newPosition) override
    {
        if (isNowPlaying)
            onResync (newPosition);
    }

    void onResync (double newPosition) override
    {
        position = newPosition;
        updateValue();
    }

    void prepare (const PrepareSpecs& specs)
    {
        prepareClock (specs);
        lastSent.prepare (specs);
    }

    bool handleModulation (double& result) noexcept { return sendOnceEachVoice (lastSent, value.load(), result); }

private:
    void updateLoop() noexcept
    {
        const auto length = (double) vexa::TempoDivisions::getFactor (tempoIndex) * multiplier;
        loopLength = length == 0.0 ? 1.0 : length;
        updateValue();
    }

    void updateValue() noexcept
    {
        const double length = loopLength;
        value = std::fmod (position.load(), length) / length;
    }

    std::atomic<double> value { 0.0 }, position { 0.0 }, multiplier { 1.0 }, loopLength { 1.0 };
    std::atomic<int> tempoIndex { vexa::TempoDivisions::quarterNote };
    PolyData<double, NumVoices> lastSent;
};
} // namespace nodalis::control
