#pragma once

namespace vexa
{
/** How the values of a chain's modulators are combined. */
enum class ModulationMode
{
    GainMode = 0,  ///< Multiplied.
    PitchMode = 1, ///< Added as octaves, and turned into a frequency factor.
    PanMode = 2,   ///< Added. This serves every bipolar offset.
    AuxMode = 3    ///< Multiplied, or passed through if bipolar.
};
} // namespace vexa
