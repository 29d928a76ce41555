#pragma once

#include <algorithm>

namespace vexa
{
namespace detail
{
template <typename Iterator, typename Less>
void mergeInPlace (Iterator first, Iterator middle, Iterator last, Less& less)
{
    if (first == middle || middle == last || ! less (*middle, *(middle - 1)))
        return;

    if (last - first == 2)
        return std::iter_swap (first, middle);

    auto leftCut = first + (middle - first) / 2, rightCut = middle + (last - middle) / 2;

    if (middle - first > last - middle)
        rightCut = std::lower_bound (middle, last, *leftCut, less);
    else
        leftCut = std::upper_bound (first, middle, *rightCut, less);

    const auto newMiddle = std::rotate (leftCut, middle, rightCut);
    mergeInPlace (first, leftCut, newMiddle, less);
    mergeInPlace (newMiddle, rightCut, last, less);
}
} // namespace detail

/** A stable sort that allocates nothing, and that ends and stays in bounds whatever the comparison answers.
    The standard sorts promise that only for a strict ordering, which a script's need not be.
*/
template <typename Iterator, typename Less>
void sortInBounds (Iterator first, Iterator last, Less less)
{
    if (last - first < 2)
        return;

    const auto middle = first + (last - first) / 2;
    sortInBounds (first, middle, less);
    sortInBounds (middle, last, less);
    detail::mergeInPlace (first, middle, last, less);
}
} // namespace vexa
