#pragma once
// The total SSE of a run's printouts by epoch, kept thinned for drawing. A run
// printed every epoch for millions of epochs must cost the same per printout at
// its end as at its start, and must not grow memory without bound, so the
// curve never keeps every point: the epochs from the first point on are cut
// into at most Capacity() buckets of equal width, and each bucket keeps only
// its first, lowest, highest and last point. When a point falls beyond the
// last bucket, neighbouring buckets are joined in pairs and the width doubles;
// joining costs O(buckets) once per doubling of the epochs covered, so adding
// a point is O(1) amortised. Drawn as a line through every bucket's kept
// points, the curve shows every peak and dip the full record has, and its
// first and last points are exact. The exact record stays the SSE history.

#include <cstdint>
#include <vector>

namespace tolvane {

struct CurvePoint {
    std::int64_t Epoch = 0;
    double SSE = 0;
    friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

class ErrorCurve {
public:
    struct Bucket {
        std::int64_t Index = 0;   // epochs [First + Index * width, First + (Index + 1) * width)
        CurvePoint First;
        CurvePoint Lowest;    // the earliest of equal lows
        CurvePoint Highest;   // the earliest of equal highs
        CurvePoint Last;
    };

    static constexpr int DefaultCapacity = 512;

    // capacity: the most buckets kept (at least 2).
    explicit ErrorCurve(int capacity = DefaultCapacity);

    void Clear();

    // Adds the SSE of one epoch. An epoch not after the last one added (the
    // closing row of a run that ended on a printout repeats it) and an SSE that
    // is not a finite number are not added; false then.
    bool Add(std::int64_t epoch, double sse);

    bool Empty() const { return buckets_.empty(); }
    // Points added since the last Clear.
    std::int64_t Added() const { return added_; }
    int Capacity() const { return capacity_; }
    // Epochs per bucket: 1 until the first joining.
    std::int64_t BucketWidth() const { return width_; }
    const std::vector<Bucket>& Buckets() const { return buckets_; }

    // Valid only when not empty.
    CurvePoint First() const { return buckets_.front().First; }
    CurvePoint Last() const { return buckets_.back().Last; }
    double Lowest() const { return lowest_; }
    double Highest() const { return highest_; }
    // The smallest SSE above 0 added; 0 when there is none.
    double LowestAboveZero() const { return lowestAboveZero_; }

    // What to draw, in epoch order: every bucket's first, lowest, highest and
    // last point, each once. At most 4 * Capacity() points.
    std::vector<CurvePoint> Points() const;

private:
    std::int64_t IndexOf(std::int64_t epoch) const { return (epoch - origin_) / width_; }
    void JoinPairs();

    int capacity_;
    std::int64_t origin_ = 0;
    std::int64_t width_ = 1;
    std::int64_t added_ = 0;
    double lowest_ = 0;
    double highest_ = 0;
    double lowestAboveZero_ = 0;
    std::vector<Bucket> buckets_;
};

}   // namespace tolvane
