#pragma once

#include <complex>
#include <memory>
#include <span>

struct fftwf_plan_s;

namespace vexa
{
/** A Fourier transform of one size, between two buffers of its own. Transforming neither allocates nor locks. */
template <typename Sample>
class BasicFft
{
public:
    using Bin = std::complex<float>;

    explicit BasicFft (size_t size);
    ~BasicFft();

    std::span<Sample> getSamples() noexcept { return { samples.get(), size }; }

    /** Those of real samples go from 0 Hz to half the sample rate, both included. */
    std::span<Bin> getBins() noexcept { return { bins.get(), numBins }; }

    /** Leaves the samples as they are. */
    void forward() noexcept;

    /** Spoils the bins. It does not normalise: there and back multiplies by the size. */
    void inverse() noexcept;

private:
    const size_t size, numBins;
    const std::unique_ptr<Sample, void (*) (void*)> samples;
    const std::unique_ptr<Bin, void (*) (void*)> bins;
    fftwf_plan_s *forwardPlan, *inversePlan;
};

using Fft = BasicFft<float>;
using ComplexFft = BasicFft<std::complex<float>>;

extern template class BasicFft<float>;
extern template class BasicFft<std::complex<float>>;
} // namespace vexa
