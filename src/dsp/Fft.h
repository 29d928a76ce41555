#pragma once

#include <complex>
#include <memory>
#include <span>
#include <vector>

struct fftwf_plan_s;

namespace vexa
{
/** A transform of real samples, of one size, between two buffers of its own. Transforming neither allocates nor locks. */
class Fft
{
public:
    using Bin = std::complex<float>;

    explicit Fft (size_t size);
    ~Fft();

    std::span<float> getSamples() noexcept { return { samples.get(), size }; }

    /** From 0 Hz to half the sample rate, both included. */
    std::span<Bin> getBins() noexcept { return { bins.get(), numBins }; }

    /** Leaves the samples as they are. */
    void forward() noexcept;

    /** Spoils the bins. It does not normalise: there and back multiplies by the size. */
    void inverse() noexcept;

private:
    const size_t size, numBins;
    const std::unique_ptr<float, void (*) (void*)> samples;
    const std::unique_ptr<Bin, void (*) (void*)> bins;
    fftwf_plan_s *forwardPlan, *inversePlan;
};

/** A complex transform between two buffers of its own, cut into slices of about equal cost, so that its work can be spread
    over time.

    The size is rows x columns, with the samples in rows one after the other. The forward transform is every column slice,
    then every row slice; the inverse is rows, then columns. Its bins are in an order of its own, the same each time, which
    is all that a product of spectra needs; the inverse takes them in that order and gives the samples back in theirs.
    With one row, it is a plain transform, and its column slices do nothing. Transforming neither allocates nor locks.
*/
class SlicedFft
{
public:
    using Bin = std::complex<float>;

    /** All are powers of two; a slice of columns holds at least 8 unless there is one row. */
    SlicedFft (size_t numRows, size_t numColumns, size_t columnsPerSlice, size_t rowsPerSlice);
    ~SlicedFft();

    std::span<Bin> getSamples() noexcept { return { samples.get(), numRows * numColumns }; }
    std::span<Bin> getBins() noexcept { return { bins.get(), numRows * numColumns }; }

    size_t getNumRows() const noexcept { return numRows; }
    size_t getNumColumns() const noexcept { return numColumns; }
    size_t getColumnsPerSlice() const noexcept { return columnsPerSlice; }
    size_t getRowsPerSlice() const noexcept { return rowsPerSlice; }
    size_t getNumColumnSlices() const noexcept { return numColumns / columnsPerSlice; }
    size_t getNumRowSlices() const noexcept { return numRows / rowsPerSlice; }

    /** Leaves the samples as they are. */
    void forwardColumns (size_t slice) noexcept;
    void forwardRows (size_t slice) noexcept;

    /** Spoils the bins. It does not normalise: there and back multiplies by the size. */
    void inverseRows (size_t slice) noexcept;
    void inverseColumns (size_t slice) noexcept;

private:
    const size_t numRows, numColumns, columnsPerSlice, rowsPerSlice;
    const std::unique_ptr<Bin, void (*) (void*)> samples, bins, between;
    const std::shared_ptr<const std::vector<Bin>> twiddles; // shared by all transforms of the same rows and columns
    fftwf_plan_s *forwardColumnPlan = nullptr, *forwardRowPlan = nullptr, *inverseColumnPlan = nullptr, *inverseRowPlan = nullptr;
};

} // namespace vexa
