#include "dsp/Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace vexa
{
namespace
{
/** FFTW's planner is shared by every instance and is not thread-safe. Its memory goes when the plug-in is unloaded. */
struct Planner
{
    ~Planner() { fftwf_cleanup(); }

    static std::unique_lock<std::mutex> lock()
    {
        static Planner planner;
        return std::unique_lock (planner.mutex);
    }

    std::mutex mutex;
};
} // namespace

Fft::Buffer Fft::allocate (size_t numFloats)
{
    Buffer buffer (fftwf_alloc_real (numFloats), fftwf_free);

    if (buffer == nullptr)
        throw std::bad_alloc();

    std::fill_n (buffer.get(), numFloats, 0.0f);
    return buffer;
}

Fft::Fft (size_t numSamples) : size (numSamples), samples (allocate (size)), bins (allocate (size + 2))
{
    // Measuring would take seconds and vary from run to run. Without buffering, no plan allocates while it runs.
    constexpr auto flags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;
    auto* spectrum = reinterpret_cast<fftwf_complex*> (bins.get());

    const auto guard = Planner::lock();
    forwardPlan = fftwf_plan_dft_r2c_1d ((int) size, samples.get(), spectrum, flags);
    inversePlan = fftwf_plan_dft_c2r_1d ((int) size, spectrum, samples.get(), flags);
}

Fft::~Fft()
{
    const auto guard = Planner::lock();
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
}

void Fft::forward() noexcept { fftwf_execute (forwardPlan); }

void Fft::inverse() noexcept { fftwf_execute (inversePlan); }
} // namespace vexa
