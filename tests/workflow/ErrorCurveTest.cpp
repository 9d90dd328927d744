// The thinned curve of printouts: every point kept while the buckets are one
// epoch wide, each bucket's first, lowest, highest and last point after
// joining (worked out by hand below), and a bounded size however many points.

#include "ErrorCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tolvane {
namespace {

std::vector<CurvePoint> AddAll(ErrorCurve& curve, const std::vector<double>& sseByEpoch)
{
    std::vector<CurvePoint> added;
    for (std::size_t epoch = 0; epoch < sseByEpoch.size(); ++epoch) {
        const CurvePoint point{static_cast<std::int64_t>(epoch), sseByEpoch[epoch]};
        EXPECT_TRUE(curve.Add(point.Epoch, point.SSE));
        added.push_back(point);
    }
    return added;
}

TEST(ErrorCurve, KeepsEveryPointWhileThereIsABucketForEach)
{
    ErrorCurve curve(8);
    const std::vector<CurvePoint> added = AddAll(curve, {3, 1, 4, 1, 5, 9, 2, 6});
    EXPECT_EQ(curve.BucketWidth(), 1);
    EXPECT_EQ(curve.Points(), added);
    EXPECT_EQ(curve.Added(), 8);
}

// Capacity 4, epochs 0..15: epoch 4 joins the buckets to width 2, epoch 8 to
// width 4, so the buckets are epochs 0-3, 4-7, 8-11 and 12-15.
TEST(ErrorCurve, JoinedBucketsKeepFirstLowestHighestAndLast)
{
    ErrorCurve curve(4);
    AddAll(curve, {5, 3, 9, 4, /**/ 2, 2, 8, 8, /**/ 7, 1, 6, 0, /**/ 10, 10, 10, 10});
    EXPECT_EQ(curve.BucketWidth(), 4);
    struct Expected {
        CurvePoint first, lowest, highest, last;
    };
    const std::vector<Expected> expected{
        {{0, 5}, {1, 3}, {2, 9}, {3, 4}},
        {{4, 2}, {4, 2}, {6, 8}, {7, 8}},   // ties: the earliest low and high
        {{8, 7}, {11, 0}, {8, 7}, {11, 0}},
        {{12, 10}, {12, 10}, {12, 10}, {15, 10}},
    };
    ASSERT_EQ(curve.Buckets().size(), expected.size());
    for (std::size_t b = 0; b < expected.size(); ++b) {
        SCOPED_TRACE(b);
        const ErrorCurve::Bucket& bucket = curve.Buckets()[b];
        EXPECT_EQ(bucket.Index, static_cast<std::int64_t>(b));
        EXPECT_EQ(bucket.First, expected[b].first);
        EXPECT_EQ(bucket.Lowest, expected[b].lowest);
        EXPECT_EQ(bucket.Highest, expected[b].highest);
        EXPECT_EQ(bucket.Last, expected[b].last);
    }
    const std::vector<CurvePoint> drawn{{0, 5}, {1, 3}, {2, 9},  {3, 4},   {4, 2},  {6, 8},
                                        {7, 8}, {8, 7}, {11, 0}, {12, 10}, {15, 10}};
    EXPECT_EQ(curve.Points(), drawn);
    EXPECT_EQ(curve.Lowest(), 0);
    EXPECT_EQ(curve.Highest(), 10);
    EXPECT_EQ(curve.LowestAboveZero(), 1);
}

// Printouts every 1,000 epochs: the width doubles until epoch 3,000 falls in
// the 4th bucket (width 1,024), and each bucket keeps all of its few points.
TEST(ErrorCurve, SparseEpochsWidenTheBucketsAtOnce)
{
    ErrorCurve curve(4);
    for (const CurvePoint point :
         {CurvePoint{0, 4}, CurvePoint{1000, 3}, CurvePoint{2000, 2}, CurvePoint{3000, 1}})
        ASSERT_TRUE(curve.Add(point.Epoch, point.SSE));
    EXPECT_EQ(curve.BucketWidth(), 1024);
    ASSERT_EQ(curve.Buckets().size(), 3u);
    EXPECT_EQ(curve.Points(), (std::vector<CurvePoint>{{0, 4}, {1000, 3}, {2000, 2}, {3000, 1}}));
}

TEST(ErrorCurve, RefusesRepeatedOrEarlierEpochsAndNonFiniteValues)
{
    ErrorCurve curve(4);
    ASSERT_TRUE(curve.Add(10, 2));
    EXPECT_FALSE(curve.Add(10, 1));
    EXPECT_FALSE(curve.Add(9, 1));
    EXPECT_FALSE(curve.Add(11, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(curve.Add(12, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(curve.Points(), (std::vector<CurvePoint>{{10, 2}}));
    EXPECT_EQ(curve.Added(), 1);
    // The first point sets where the buckets start.
    ASSERT_TRUE(curve.Add(13, 0));
    EXPECT_EQ(curve.Buckets().back().Index, 3);
    EXPECT_EQ(curve.LowestAboveZero(), 2);
    curve.Clear();
    EXPECT_TRUE(curve.Empty());
    EXPECT_EQ(curve.Added(), 0);
    EXPECT_TRUE(curve.Add(0, 5));
}

// A million printouts: the buckets and the points drawn stay within their
// bounds, the storage never grew beyond the capacity reserved, and the first,
// last, lowest and highest points are there exactly.
TEST(ErrorCurve, AMillionPointsStayBounded)
{
    constexpr int Capacity = 512;
    constexpr std::int64_t Count = 1'000'000;
    ErrorCurve curve(Capacity);
    const std::size_t storage = curve.Buckets().capacity();
    const auto sseAt = [](std::int64_t epoch) {
        if (epoch == 777'777) return 0.0;
        if (epoch == 123'457) return 1.0e6;
        return 1.0 + 1.0 / static_cast<double>(epoch + 1) + 0.25 * static_cast<double>(epoch % 7);
    };
    for (std::int64_t epoch = 0; epoch < Count; ++epoch) ASSERT_TRUE(curve.Add(epoch, sseAt(epoch)));

    EXPECT_LE(curve.Buckets().size(), std::size_t{Capacity});
    EXPECT_EQ(curve.Buckets().capacity(), storage);
    const std::vector<CurvePoint> points = curve.Points();
    EXPECT_LE(points.size(), std::size_t{4 * Capacity});
    EXPECT_EQ(points.front(), (CurvePoint{0, sseAt(0)}));
    EXPECT_EQ(points.back(), (CurvePoint{Count - 1, sseAt(Count - 1)}));
    const auto has = [&](const CurvePoint& point) {
        return std::find(points.begin(), points.end(), point) != points.end();
    };
    EXPECT_TRUE(has({777'777, 0.0}));
    EXPECT_TRUE(has({123'457, 1.0e6}));
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const CurvePoint& a, const CurvePoint& b) { return a.Epoch < b.Epoch; }));
    EXPECT_EQ(curve.Added(), Count);
    // 2^11 = 2,048 epochs a bucket is the least width that fits 1,000,000 in 512.
    EXPECT_EQ(curve.BucketWidth(), 2048);
}

}   // namespace
}   // namespace tolvane
