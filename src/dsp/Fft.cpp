#include "dsp/Fft.h"

#include <fftw3.h>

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

template <typename Element>
std::unique_ptr<Element, void (*) (void*)> allocate (size_t count)
{
    auto* elements = static_cast<Element*> (fftwf_malloc (count * sizeof (Element)));

    if (elements == nullptr)
        throw std::bad_alloc();

    std::uninitialized_value_construct_n (elements, count);
    return { elements, fftwf_free };
}

fftwf_complex* toFftw (std::complex<float>* values) noexcept { return reinterpret_cast<fftwf_complex*> (values); }
} // namespace

template <typename Sample>
BasicFft<Sample>::BasicFft (size_t numSamples)
    : size (numSamples),
      numBins (std::is_same_v<Sample, float> ? size / 2 + 1 : size),
      samples (allocate<Sample> (size)),
      bins (allocate<Bin> (numBins))
{
    // Measuring would take seconds and vary from run to run. Without buffering, no plan allocates while it runs.
    constexpr auto flags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;
    const auto guard = Planner::lock();

    if constexpr (std::is_same_v<Sample, float>)
    {
        forwardPlan = fftwf_plan_dft_r2c_1d ((int) size, samples.get(), toFftw (bins.get()), flags);
        inversePlan = fftwf_plan_dft_c2r_1d ((int) size, toFftw (bins.get()), samples.get(), flags);
    }
    else
    {
        forwardPlan = fftwf_plan_dft_1d ((int) size, toFftw (samples.get()), toFftw (bins.get()), FFTW_FORWARD, flags);
        inversePlan = fftwf_plan_dft_1d ((int) size, toFftw (bins.get()), toFftw (samples.get()), FFTW_BACKWARD, flags);
    }
}

template <typename Sample>
BasicFft<Sample>::~BasicFft()
{
    const auto guard = Planner::lock();
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
}

template <typename Sample>
void BasicFft<Sample>::forward() noexcept
{
    fftwf_execute (forwardPlan);
}

template <typename Sample>
void BasicFft<Sample>::inverse() noexcept
{
    fftwf_execute (inversePlan);
}

template class BasicFft<float>;
template class BasicFft<std::complex<float>>;
} // namespace vexa
