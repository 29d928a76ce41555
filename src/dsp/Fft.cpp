#include "dsp/Fft.h"

#include "dsp/SharedTables.h"

#include <fftw3.h>

#include <mutex>
#include <numbers>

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

Fft::Fft (size_t numSamples)
    : size (numSamples), numBins (size / 2 + 1), samples (allocate<float> (size)), bins (allocate<Bin> (numBins))
{
    // Measuring would take seconds and vary from run to run. Without buffering, no plan allocates while it runs.
    constexpr auto flags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;
    const auto guard = Planner::lock();
    forwardPlan = fftwf_plan_dft_r2c_1d ((int) size, samples.get(), toFftw (bins.get()), flags);
    inversePlan = fftwf_plan_dft_c2r_1d ((int) size, toFftw (bins.get()), samples.get(), flags);
}

Fft::~Fft()
{
    const auto guard = Planner::lock();
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
}

void Fft::forward() noexcept
{
    fftwf_execute (forwardPlan);
}

void Fft::inverse() noexcept
{
    fftwf_execute (inversePlan);
}

//==============================================================================
namespace
{
/** Transforms of the given length, side by side: each a stride apart within itself, and a distance from the next. */
fftwf_plan planMany (std::complex<float>* in, std::complex<float>* out, size_t length, size_t count, size_t stride, size_t distance, int sign)
{
    const int n[] { (int) length };
    return fftwf_plan_many_dft (1, n, (int) count, toFftw (in), nullptr, (int) stride, (int) distance, toFftw (out), nullptr,
                                (int) stride, (int) distance, sign, FFTW_ESTIMATE | FFTW_NO_BUFFERING);
}

void multiply (std::complex<float>* values, const std::complex<float>* factors, size_t count, bool conjugate) noexcept
{
    auto* pairs = reinterpret_cast<float*> (values);
    const auto* weights = reinterpret_cast<const float*> (factors);
    const auto sign = conjugate ? -1.0f : 1.0f;

    for (size_t i = 0; i < count; ++i)
    {
        const auto real = pairs[2 * i], imag = pairs[2 * i + 1];
        const auto weightReal = weights[2 * i], weightImag = sign * weights[2 * i + 1];
        pairs[2 * i] = real * weightReal - imag * weightImag;
        pairs[2 * i + 1] = real * weightImag + imag * weightReal;
    }
}

/** The factors that join the columns' transforms to the rows'. */
std::vector<std::complex<float>> makeTwiddles (size_t rows, size_t columns)
{
    const auto size = (double) (rows * columns);
    std::vector<std::complex<float>> twiddles (rows * columns);

    for (size_t k = 0; k < rows; ++k)
        for (size_t c = 0; c < columns; ++c)
            twiddles[k * columns + c] = std::polar (1.0, -2.0 * std::numbers::pi * (double) (k * c) / size);

    return twiddles;
}

/** Made once for all transforms of the same shape. */
std::shared_ptr<const std::vector<std::complex<float>>> getTwiddles (size_t rows, size_t columns)
{
    const auto make = [=] { return makeTwiddles (rows, columns); };
    return SharedTables<std::pair<size_t, size_t>, std::vector<std::complex<float>>>::get ({ rows, columns }, make);
}
} // namespace

// Sample n = columns x r + c is at row r and column c. The columns' transforms take r to a frequency k, the twiddle
// factors e^(-2 pi i c k / size) join the halves, and the rows' transforms take c to a frequency j: bin k + rows x j.
// With several rows, the columns' transforms leave their results in a buffer between, where the rows' take them from.
SlicedFft::SlicedFft (size_t rows, size_t columns, size_t columnsInSlice, size_t rowsInSlice)
    : numRows (rows),
      numColumns (columns),
      columnsPerSlice (columnsInSlice),
      rowsPerSlice (rowsInSlice),
      samples (allocate<Bin> (rows * columns)),
      bins (allocate<Bin> (rows * columns)),
      between (allocate<Bin> (rows > 1 ? rows * columns : 1)),
      twiddles (rows > 1 ? getTwiddles (rows, columns) : nullptr)
{
    const auto guard = Planner::lock();
    auto* rowsFrom = rows > 1 ? between.get() : samples.get();

    if (rows > 1)
    {
        forwardColumnPlan = planMany (samples.get(), between.get(), rows, columnsPerSlice, columns, 1, FFTW_FORWARD);
        inverseColumnPlan = planMany (between.get(), samples.get(), rows, columnsPerSlice, columns, 1, FFTW_BACKWARD);
    }

    forwardRowPlan = planMany (rowsFrom, bins.get(), columns, rowsPerSlice, 1, columns, FFTW_FORWARD);
    inverseRowPlan = planMany (bins.get(), rowsFrom, columns, rowsPerSlice, 1, columns, FFTW_BACKWARD);
}

SlicedFft::~SlicedFft()
{
    const auto guard = Planner::lock();

    for (auto* plan : { forwardColumnPlan, forwardRowPlan, inverseColumnPlan, inverseRowPlan })
        if (plan != nullptr)
            fftwf_destroy_plan (plan);
}

void SlicedFft::forwardColumns (size_t slice) noexcept
{
    const auto offset = slice * columnsPerSlice;

    if (forwardColumnPlan != nullptr)
        fftwf_execute_dft (forwardColumnPlan, toFftw (samples.get() + offset), toFftw (between.get() + offset));
}

void SlicedFft::forwardRows (size_t slice) noexcept
{
    const auto offset = slice * rowsPerSlice * numColumns;
    auto* from = (numRows > 1 ? between.get() : samples.get()) + offset;

    if (numRows > 1)
        multiply (from, twiddles->data() + offset, rowsPerSlice * numColumns, false);

    fftwf_execute_dft (forwardRowPlan, toFftw (from), toFftw (bins.get() + offset));
}

void SlicedFft::inverseRows (size_t slice) noexcept
{
    const auto offset = slice * rowsPerSlice * numColumns;
    auto* to = (numRows > 1 ? between.get() : samples.get()) + offset;
    fftwf_execute_dft (inverseRowPlan, toFftw (bins.get() + offset), toFftw (to));

    if (numRows > 1)
        multiply (to, twiddles->data() + offset, rowsPerSlice * numColumns, true);
}

void SlicedFft::inverseColumns (size_t slice) noexcept
{
    const auto offset = slice * columnsPerSlice;

    if (inverseColumnPlan != nullptr)
        fftwf_execute_dft (inverseColumnPlan, toFftw (between.get() + offset), toFftw (samples.get() + offset));
}
} // namespace vexa
