#pragma once
// A dense 2-D array indexed from 0 in both directions, stored row by row.
// The network keeps index 0 unused so code reads like the rules (units and
// patterns count from 1). Rows are the sending unit or the pattern, columns the
// receiving unit, so every loop over receiving units runs over contiguous memory.

#include <cstddef>
#include <vector>

namespace tolvane {

template <typename T>
class Array2D {
public:
    Array2D() { Dimension(0, 0); }

    // Re-creates the array for indexes 0..lastRow and 0..lastColumn; every
    // element starts at zero and the previous contents are discarded.
    void Dimension(int lastRow, int lastColumn)
    {
        rows_ = static_cast<std::size_t>(lastRow) + 1;
        columns_ = static_cast<std::size_t>(lastColumn) + 1;
        data_.assign(rows_ * columns_, T{});
    }

    T& operator()(int row, int column) { return data_[Offset(row, column)]; }
    const T& operator()(int row, int column) const { return data_[Offset(row, column)]; }

    // Pointer to element (row, 0); element (row, c) is Row(row)[c].
    T* Row(int row) { return data_.data() + static_cast<std::size_t>(row) * columns_; }
    const T* Row(int row) const { return data_.data() + static_cast<std::size_t>(row) * columns_; }

    int LastRow() const { return static_cast<int>(rows_) - 1; }
    int LastColumn() const { return static_cast<int>(columns_) - 1; }

    bool operator==(const Array2D&) const = default;

private:
    std::size_t Offset(int row, int column) const
    {
        return static_cast<std::size_t>(row) * columns_ + static_cast<std::size_t>(column);
    }

    std::size_t rows_ = 1;
    std::size_t columns_ = 1;
    std::vector<T> data_;
};

} // namespace tolvane
