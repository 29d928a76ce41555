#pragma once

#include "nodes/runtime/data/DataBase.h"

namespace nodalis::math
{
/** The lookups of the shapers, between neighbouring values of a curve: a table of 512 values over 0 to 1, or a slider
    pack cut into as many equal segments as it has sliders. Inputs outside are held by the end values.
*/
struct CurveLookup
{
    static float table (std::span<const float> values, float x) noexcept;
    static float pack (std::span<const float> values, float x) noexcept;
};

/** Shapes every sample of every channel through the curve of its table (Size 512) or slider pack (Size 0). The block
    passes unchanged while it has no data, or while another thread holds the data's write lock.
*/
template <int Size>
class complex_data_lut : public data::base
{
public:
    static constexpr NodeTraits traits { .id = Size > 0 ? "table" : "pack",
                                         .description = Size > 0 ? "Processes the signal with the table as LUT function"
                                                                 : "Processes the signal with the slider pack as LUT function",
                                         .numDataObjects = { .tables = Size > 0 ? 1 : 0, .sliderPacks = Size > 0 ? 0 : 1 } };

    void process (const ProcessDataDyn&) noexcept;
    void processFrame (Frame) noexcept;

private:
    template <typename Channels>
    void shape (const Channels&, int numChannels, int numSamples) noexcept;
};

extern template class complex_data_lut<512>;
extern template class complex_data_lut<0>;
} // namespace nodalis::math
