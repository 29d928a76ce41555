#pragma once

#include <complex>
#include <memory>
#include <span>

struct fftwf_plan_s;

namespace vexa
{
/** A real Fourier transform of one size, between two buffers of its own. Transforming neither allocates nor locks. */
class Fft
{
public:
    explicit Fft (size_t size);
    ~Fft();

    std::span<float> getSamples() noexcept { return { samples.get(), size }; }

    /** From 0 Hz to half the sample rate, both included. */
    std::span<std::complex<float>> getBins() noexcept { return { reinterpret_cast<std::complex<float>*> (bins.get()), size / 2 + 1 }; }

    /** Leaves the samples as they are. */
    void forward() noexcept;

    /** Spoils the bins. It does not normalise: there and back multiplies by the size. */
    void inverse() noexcept;

private:
    using Buffer = std::unique_ptr<float, void (*) (void*)>;

    static Buffer allocate (size_t numFloats);

    const size_t size;
    const Buffer samples, bins;
    fftwf_plan_s *forwardPlan, *inversePlan;
};
} // namespace vexa
