/*
 * Thins a growing series of points into a bounded list of buckets. Add places a point by its
 * distance from the first epoch, calling JoinPairs until the index fits, and Points flattens the
 * buckets again. Both rely on epochs only ever rising, so just the last bucket can change.
 */
#include "ErrorCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tolvane {

namespace {

ErrorCurve::Bucket BucketOf(std::int64_t index, const CurvePoint& point)
{
    return {index, point, point, point, point};
}

// Two neighbouring buckets as one; `later` holds only later epochs.
void Absorb(ErrorCurve::Bucket& bucket, const ErrorCurve::Bucket& later)
{
    // Strict comparisons keep the earlier point when two are equal.
    if (later.Lowest.SSE < bucket.Lowest.SSE) bucket.Lowest = later.Lowest;
    if (later.Highest.SSE > bucket.Highest.SSE) bucket.Highest = later.Highest;
    bucket.Last = later.Last;
}

}   // namespace

// An index is at least 0, so with a capacity of 0 the joining loop in Add would never end.
ErrorCurve::ErrorCurve(int capacity) : capacity_(std::max(capacity, 2))
{
    buckets_.reserve(static_cast<std::size_t>(capacity_));
}

void ErrorCurve::Clear()
{
    buckets_.clear();
    origin_ = 0;
    width_ = 1;
    added_ = 0;
    lowest_ = highest_ = lowestAboveZero_ = 0;
}

bool ErrorCurve::Add(std::int64_t epoch, double sse)
{
    if (!std::isfinite(sse)) return false;
    const CurvePoint point{epoch, sse};
    if (buckets_.empty()) {
        origin_ = epoch;
        buckets_.push_back(BucketOf(0, point));
        lowest_ = highest_ = sse;
    } else {
        if (epoch <= Last().Epoch) return false;
        while (IndexOf(epoch) >= capacity_) JoinPairs();
        // Computed anew because joining changes the width: with capacity 4 and origin 0, epoch 9
        // has index 9, then 4, then 2 at width 4.
        const std::int64_t index = IndexOf(epoch);
        if (index == buckets_.back().Index)
            Absorb(buckets_.back(), BucketOf(index, point));
        else
            buckets_.push_back(BucketOf(index, point));
        lowest_ = std::min(lowest_, sse);
        highest_ = std::max(highest_, sse);
    }
    if (sse > 0 && (lowestAboveZero_ == 0 || sse < lowestAboveZero_)) lowestAboveZero_ = sse;
    ++added_;
    return true;
}

// Buckets 2k and 2k+1 become bucket k of twice the width, in place.
void ErrorCurve::JoinPairs()
{
    std::size_t kept = 0;
    for (std::size_t from = 0; from < buckets_.size(); ++from) {
        Bucket bucket = buckets_[from];
        bucket.Index /= 2;
        // Only equal halves merge: after a gap, buckets 1 and 2 become 0 and 1 and stay apart.
        if (kept > 0 && buckets_[kept - 1].Index == bucket.Index)
            Absorb(buckets_[kept - 1], bucket);
        else
            buckets_[kept++] = bucket;
    }
    buckets_.resize(kept);
    width_ *= 2;
}

std::vector<CurvePoint> ErrorCurve::Points() const
{
    std::vector<CurvePoint> points;
    points.reserve(buckets_.size() * 4);
    for (const Bucket& bucket : buckets_) {
        std::array<CurvePoint, 4> kept{bucket.First, bucket.Lowest, bucket.Highest, bucket.Last};
        std::sort(kept.begin(), kept.end(),
                  [](const CurvePoint& a, const CurvePoint& b) { return a.Epoch < b.Epoch; });
        // Repeats are adjacent after sorting: epochs 4, 4, 5, 6 give three points.
        for (const CurvePoint& point : kept)
            if (points.empty() || points.back().Epoch != point.Epoch) points.push_back(point);
    }
    return points;
}

}   // namespace tolvane
