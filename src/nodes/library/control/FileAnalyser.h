#pragma once

#include "nodes/library/control/ControlBase.h"
#include "nodes/library/control/ModeProperty.h"
#include "nodes/runtime/data/DataBase.h"

namespace nodalis::file_analysers
{
/** What a file analyser makes of an audio file, by its "Mode": its peak, its pitch in Hz or its length in milliseconds.
    Under a name not in the list it keeps its last result.
*/
class dynamic : public control::pimpl::mode_property
{
public:
    /** Its editor in the graph, which the graph editor defines. */
    class editor;

    static constexpr std::array<const char*, 3> modeNames { "Peak", "Pitch", "Length" };

    dynamic() : mode_property (modeNames, 0) {}

    /** 0 for what gives no result, such as silence or no pitch. Not for the audio thread. */
    double analyse (const plyx::ExternalData&);

    double lastValue = 0.0;
};
} // namespace nodalis::file_analysers

namespace nodalis::control
{
/** Sends what its analyser finds in each audio file that its slot is given, unless that is 0. A new mode waits for the
    next file.
*/
template <typename ParameterType, typename AnalyserType>
class file_analyser : public data::base, public mothernode, pimpl::templated_mode, public pimpl::parameter_node_base<ParameterType>
{
public:
    static constexpr NodeTraits traits { .id = "file_analyser",
                                         .description = "Extracts file information (pitch, length, etc) and sends it as modulation signal on file load",
                                         .numDataObjects = { .audioFiles = 1 } };

    file_analyser() : templated_mode (traits.id, "file_analysers"), pimpl::parameter_node_base<ParameterType> (traits.id)
    {
        pimpl::no_mod_normalisation (traits.id, {});
    }

    using pimpl::parameter_node_base<ParameterType>::getParameterHolder;

    /** A new mode tells the views of the file, which show what it analyses. */
    void initialise (NodeContext& context)
    {
        analyser.onModeChange = [this]
        {
            if (auto* file = externalData.obj)
                file->getUpdater().sendContentChangeMessage (juce::sendNotificationAsync, -1);
        };

        analyser.initialise (context);
    }

    void setExternalData (const plyx::ExternalData& data, int slotIndex)
    {
        data::base::setExternalData (data, slotIndex);

        if (data.isEmpty())
            return;

        if (const auto value = analyser.analyse (data); value != 0.0)
            this->holder.call (value);
    }

    AnalyserType analyser;
};
} // namespace nodalis::control
