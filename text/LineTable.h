#pragma once
// The start offsets of a text's lines, four bytes each while every offset
// fits in 32 bits and eight bytes beyond: a 100 MB mission has about four
// million lines, and its table is then 16 MB instead of 32 MB.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace zrml {

class LineTable {
public:
    static constexpr std::uint64_t kNarrowMax = std::numeric_limits<std::uint32_t>::max();

    // narrowMax is the largest offset held in four bytes (lowered by tests
    // only, so that the eight-byte form is reached without gigabytes of text).
    explicit LineTable(std::uint64_t narrowMax = kNarrowMax) : narrowMax_(narrowMax) {}

    // Makes room for n offsets, none of them above largest, and takes the
    // width they need at once so that a large load never copies the table.
    void reserve(std::size_t n, std::uint64_t largest);
    // An offset above the narrow range widens the table first: an offset is
    // never cut to fit.
    void push_back(std::uint64_t offset)
    {
        if (!wide_ && offset > narrowMax_)
            widen();
        if (wide_)
            wide64_.push_back(offset);
        else
            narrow32_.push_back(std::uint32_t(offset));
    }
    std::uint64_t operator[](std::size_t i) const { return wide_ ? wide64_[i] : narrow32_[i]; }
    std::uint64_t back() const { return wide_ ? wide64_.back() : narrow32_.back(); }
    std::size_t size() const { return wide_ ? wide64_.size() : narrow32_.size(); }
    bool empty() const { return size() == 0; }
    bool wide() const { return wide_; }
    // Empties the table and gives its memory back.
    void release();

private:
    void widen();

    std::uint64_t narrowMax_;
    bool wide_ = false;
    std::vector<std::uint32_t> narrow32_;
    std::vector<std::uint64_t> wide64_;
};

} // namespace zrml
