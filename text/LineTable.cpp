/*
 * Keeps the offsets in one of two vectors, picked by wide_; the width only ever grows until
 * release() makes the table narrow again.
 */
#include "text/LineTable.h"

namespace zrml {

void LineTable::reserve(std::size_t n, std::uint64_t largest)
{
    if (!wide_ && largest > narrowMax_)
        widen();
    if (wide_)
        wide64_.reserve(n);
    else
        narrow32_.reserve(n);
}

void LineTable::widen()
{
    wide64_.assign(narrow32_.begin(), narrow32_.end());
    // The swap frees the four-byte storage, which clear() would keep.
    std::vector<std::uint32_t>().swap(narrow32_);
    wide_ = true;
}

void LineTable::release()
{
    std::vector<std::uint32_t>().swap(narrow32_);
    std::vector<std::uint64_t>().swap(wide64_);
    wide_ = false;
}

} // namespace zrml
