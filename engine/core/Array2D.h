#pragma once
// A dense 2-D array indexed from 0 in both directions, stored row by row.
// The network keeps index 0 unused so code reads like the rules (units and
// patterns count from 1). Rows are the sending unit or the pattern, columns the
// receiving unit, so every loop over receiving units runs over contiguous memory.
//
// For the engine's vector loops each row is laid out so that element 1 starts
// on a 64-byte boundary and is followed by whole blocks of BlockWidth
// elements: columns past the last one exist, are zero and stay zero. A block
// holds a whole number of vectors at every processor level.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tolvane {

inline constexpr int BlockWidth = 8;   // doubles in one 64-byte block
inline constexpr std::size_t BlockBytes = 64;

// Whole blocks needed to hold columns 1..lastColumn.
constexpr int BlocksFor(int lastColumn) { return (lastColumn + BlockWidth - 1) / BlockWidth; }

template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{BlockBytes}));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{BlockBytes}); }
    template <typename U>
    bool operator==(const BlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A zero-filled buffer whose element 1 starts a 64-byte block, with whole
// blocks after it; used for the engine's working rows.
using BlockVector = std::vector<double, BlockAllocator<double>>;

// Names what an array holds, so that the engine can tell whether values it
// worked out from the array still apply: an array keeps its stamp only while
// nothing could have changed its elements. Every copy, move and dimensioning
// starts a new lineage (numbered across the process), and every access that
// hands out a writable element or row counts as a change, whether or not it
// writes. Equal stamps therefore mean equal contents; unequal stamps mean
// nothing. This holds only while nobody writes through a row pointer taken
// before the stamp was read: keep writable pointers no longer than the call
// that took them.
struct ContentStamp {
    std::uint64_t Lineage = 0;
    std::uint64_t Changes = 0;
    bool operator==(const ContentStamp&) const = default;
};

// Lineages are numbered in the order they are taken, so the last number taken
// also tells whether any array (or layer, NetworkState.h) anywhere has been
// re-created since it was last read: the engine's shape check relies on it.
inline std::atomic<std::uint64_t> LastLineageTaken{0};

inline std::uint64_t NewLineage() { return LastLineageTaken.fetch_add(1, std::memory_order_relaxed) + 1; }

inline std::uint64_t LineagesTaken() { return LastLineageTaken.load(std::memory_order_relaxed); }

template <typename T>
class Array2D {
public:
    Array2D() { Dimension(0, 0); }
    Array2D(const Array2D& other)
        : lastRow_(other.lastRow_), lastColumn_(other.lastColumn_), stride_(other.stride_), data_(other.data_)
    {
    }
    Array2D(Array2D&& other) noexcept
        : lastRow_(other.lastRow_), lastColumn_(other.lastColumn_), stride_(other.stride_),
          data_(std::move(other.data_))
    {
        other.lineage_ = NewLineage();
    }
    Array2D& operator=(const Array2D& other)
    {
        if (this != &other) {
            lastRow_ = other.lastRow_;
            lastColumn_ = other.lastColumn_;
            stride_ = other.stride_;
            data_ = other.data_;
            lineage_ = NewLineage();
        }
        return *this;
    }
    Array2D& operator=(Array2D&& other) noexcept
    {
        if (this != &other) {
            lastRow_ = other.lastRow_;
            lastColumn_ = other.lastColumn_;
            stride_ = other.stride_;
            data_ = std::move(other.data_);
            lineage_ = NewLineage();
            other.lineage_ = NewLineage();
        }
        return *this;
    }
    ~Array2D() = default;

    // Re-creates the array for indexes 0..lastRow and 0..lastColumn; every
    // element starts at zero and the previous contents are discarded.
    void Dimension(int lastRow, int lastColumn)
    {
        lineage_ = NewLineage();
        lastRow_ = lastRow;
        lastColumn_ = lastColumn;
        // Element 0 sits just before the row's first block, after a gap that
        // keeps every row's element 1 aligned.
        stride_ = static_cast<std::size_t>(BlocksFor(lastColumn) + 1) * BlockWidth;
        data_.assign((static_cast<std::size_t>(lastRow) + 1) * stride_, T{});
    }

    T& operator()(int row, int column) { return Row(row)[column]; }
    const T& operator()(int row, int column) const { return Row(row)[column]; }

    // Pointer to element (row, 0); element (row, c) is Row(row)[c].
    T* Row(int row)
    {
        ++changes_;
        return data_.data() + Offset(row);
    }
    const T* Row(int row) const { return data_.data() + Offset(row); }

    // Elements from one row to the next.
    std::size_t RowStride() const { return stride_; }

    int LastRow() const { return lastRow_; }
    int LastColumn() const { return lastColumn_; }

    ContentStamp Stamp() const { return {lineage_, changes_}; }

    // Equal sizes and elements (the stamps do not take part).
    bool operator==(const Array2D& other) const
    {
        return lastRow_ == other.lastRow_ && lastColumn_ == other.lastColumn_ && data_ == other.data_;
    }

private:
    std::size_t Offset(int row) const { return static_cast<std::size_t>(row) * stride_ + (BlockWidth - 1); }

    int lastRow_ = 0;
    int lastColumn_ = 0;
    std::size_t stride_ = 0;
    std::vector<T, BlockAllocator<T>> data_;
    std::uint64_t lineage_ = NewLineage();
    std::uint64_t changes_ = 0;
};

}   // namespace tolvane
