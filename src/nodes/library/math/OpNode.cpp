/*
 * Applies simple arithmetic to each sample in place. OpNode takes its formula from Operation and
 * its operand from an atomic for each voice, which setValue() writes and the audio side loads once
 * a block or frame. The map node instead keeps the four ends of two ranges in atomics and turns
 * them into a Mapping at the start of each block or frame. The macros in between instantiate
 * OpNode for each listed operation.
 */
#include "nodes/library/math/OpNode.h"

namespace nodalis::math
{
template <typename Operation, int NumVoices>
void OpNode<Operation, NumVoices>::createParameters (NodeParameterDataList& list)
{
    list.add<&OpNode::setValue> (this, { .name = "Value", .defaultValue = Operation::defaultValue });
}

template <typename Operation, int NumVoices>
void OpNode<Operation, NumVoices>::setValue (double newValue) noexcept
{
    for (auto& operand : operands)
        operand = (float) newValue;
}

template <typename Operation, int NumVoices>
void OpNode<Operation, NumVoices>::process (const ProcessDataDyn& block) noexcept
{
    // One load keeps all channels of the block on the same operand. Relaxed order is enough, as no
    // other data is published through it.
    const auto v = operands.get().load (std::memory_order_relaxed);

    // A remainder by 0 has no value, so the block passes unchanged.
    if constexpr (std::is_same_v<Operation, Operations::fmod>)
        if (v == 0.0f)
            return;

    const auto numSamples = block.numSamples;

    // processVector() tells whether it did the channel. Where it returns false it must have left
    // the samples alone, or op() would work on changed input.
    for (auto* channel : block.channels)
        if (! Operations::processVector<Operation> (channel, numSamples, v))
            for (int i = 0; i < numSamples; ++i)
                channel[i] = Operation::op (channel[i], v);
}

template <typename Operation, int NumVoices>
void OpNode<Operation, NumVoices>::processFrame (Frame frame) noexcept
{
    const auto v = operands.get().load (std::memory_order_relaxed);

    for (auto& sample : frame)
        sample = Operation::op (sample, v);
}

#define VEXA_MONO(name) template class OpNode<Operations::name, 1>;
// Builds on VEXA_MONO, so the mono form comes with the polyphonic one. The templates are defined
// in this file, so an operation listed below with VEXA_MONO alone has no polyphonic form to link
// against.
#define VEXA_PAIR(name)                                                                                                                    \
    VEXA_MONO (name)                                                                                                                       \
    template class OpNode<Operations::name, numPolyphonicVoices>;

VEXA_PAIR (add)
VEXA_PAIR (sub)
VEXA_PAIR (mul)
VEXA_PAIR (div)
VEXA_PAIR (tanh)
VEXA_PAIR (fmod)
VEXA_PAIR (clip)
VEXA_PAIR (square)
VEXA_PAIR (sqrt)
VEXA_PAIR (pow)
VEXA_PAIR (intensity)
VEXA_MONO (fill1)
VEXA_MONO (clear)
VEXA_MONO (sin)
VEXA_MONO (pi)
VEXA_MONO (sig2mod)
VEXA_MONO (mod2sig)
VEXA_MONO (rect)
VEXA_MONO (mod_inv)
VEXA_MONO (inv)
VEXA_MONO (abs)

#undef VEXA_PAIR
#undef VEXA_MONO

void map::createParameters (NodeParameterDataList& list)
{
    list.add<&map::setInputStart> (this, { .name = "InputStart" });
    list.add<&map::setInputEnd> (this, { .name = "InputEnd", .defaultValue = 1 });
    list.add<&map::setOutputStart> (this, { .name = "OutputStart" });
    list.add<&map::setOutputEnd> (this, { .name = "OutputEnd", .defaultValue = 1 });
}

// The ends are stored one by one: a block starting between two setter calls maps with one new end
// and one old.
void map::setInputStart (double value) noexcept { inputStart = (float) value; }
void map::setInputEnd (double value) noexcept { inputEnd = (float) value; }
void map::setOutputStart (double value) noexcept { outputStart = (float) value; }
void map::setOutputEnd (double value) noexcept { outputEnd = (float) value; }

map::Mapping map::getMapping() const noexcept
{
    const auto a = inputStart.load(), b = inputEnd.load(), c = outputStart.load(), d = outputEnd.load();
    // Input 0 to 10 and output 100 to 200 give start 0, length 10, slope 10 and output start 100.
    // Input 10 to 0 keeps the length at 10 but turns the slope to -10. Equal input ends take a
    // slope of 0 in place of a division by 0.
    return { a, std::abs (b - a), a == b ? 0.0f : (d - c) / (b - a), c };
}

void map::process (const ProcessDataDyn& block) noexcept
{
    const auto m = getMapping();

    for (auto* channel : block.channels)
        for (int i = 0; i < block.numSamples; ++i)
            channel[i] = m.apply (channel[i]);
}

void map::processFrame (Frame frame) noexcept
{
    // Built anew for each frame, so a moved end takes effect at the next one.
    const auto m = getMapping();

    for (auto& sample : frame)
        sample = m.apply (sample);
}
} // namespace nodalis::math
