#pragma once

#include "base/containers/WeakListenerList.h"
#include "base/tempo/TempoListener.h"

namespace plyx::Types
{
/** Passes tempo and transport on to the nodes of one network, which can't reach the controller. Repeats are left out. */
class DllBoundaryTempoSyncer final : public vexa::TempoListener
{
public:
    /** Brings the listener up to date at once. Neither is for the audio thread. */
    void addTempoListener (TempoListener*);
    void removeTempoListener (TempoListener* listener) { tempoListeners.remove (listener); }

    /** A network's modulation value, which compiled code writes and the network's handleModulation() takes. */
    struct ModValue
    {
        void setModValue (double newValue) noexcept
        {
            value = newValue;
            changed = true;
        }

        /** True, once, after each new value. */
        bool getChangedValue (double& result) noexcept
        {
            if (! changed.exchange (false))
                return false;

            result = value;
            return true;
        }

        std::atomic<bool> changed { false };
        std::atomic<double> value { 0.0 };
    };

    /** Points at the value of the network that owns this syncer; null elsewhere. */
    ModValue* publicModValue = nullptr;

    void tempoChanged (double newBpm) override;
    void onTransportChange (bool isNowPlaying, double position) override;
    void onResync (double position) override;

private:
    std::atomic<double> bpm { 120.0 }, ppqPosition { 0.0 };
    std::atomic<bool> isPlaying { false };
    vexa::WeakListenerList<TempoListener> tempoListeners; // unbounded: in a fixed number of slots the last ones replaced each other
};
} // namespace plyx::Types
