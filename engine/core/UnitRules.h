#pragma once
// The rules of one unit, written once for the engine's own loops and for every
// kernel set: the two activation functions, the output and hidden learning
// gains of each unit kind, a pattern's squared error and hits, and how a
// pattern's score adds into a total.
//
// Each rule is a template over the number it works on: a double for one unit,
// or a vector of the kernels (core/Vectors.h) for a block of units, one unit
// per lane. Every lane performs exactly the operations one unit performs, in
// the same order, so a block gives the same bits as its units one by one.
//
// A rule never tests for faults itself: it hands back the values whose
// finiteness decides (the "check" values), which the unit-by-unit procedures
// test one by one to name the fault, and the kernels add into a probe that
// only tells them to redo the step by the exact checks.
//
// The kernel sets are compiled once per processor level, so everything here is
// always inlined: an inline function compiled at several levels could be
// merged by the linker into its widest copy and then run on a processor
// without it.

#include "Exponential.h"
#include "NetworkState.h"

#include <numbers>

namespace tolvane::rules {

#define TOLVANE_RULE [[gnu::always_inline]] inline

using kernels::Exp;

// The same double as 4 * arctan(1).
inline constexpr double Pi = std::numbers::pi;

// ---------------------------------------------------------------- activation

// The argument of a unit's activation function: the threshold acts as a bias
// added to the net input of an integration device, and is the mean a value
// unit's net input is compared with.
template <typename T>
TOLVANE_RULE T IntDevArgument(T netInput, T threshold)
{
    return threshold + netInput;
}

template <typename T>
TOLVANE_RULE T ValueArgument(T netInput, T threshold)
{
    return netInput - threshold;
}

template <typename T>
struct Activated {
    T Activity;
    T Check;   // not finite when the function leaves the double range
};

// 1 / (1 + e^(-x)); e^(-x) leaves the double range below about -709.78.
template <typename T>
TOLVANE_RULE Activated<T> Logistic(T x)
{
    const T e = Exp(-x);
    return {1.0 / (1.0 + e), e};
}

// e^(-pi x x); its exponent leaves the double range when x is huge (an
// exponent below the range merely gives 0).
template <typename T>
TOLVANE_RULE Activated<T> Gaussian(T x)
{
    const T exponent = -Pi * x * x;
    return {Exp(exponent), exponent};
}

// The activity of units of one kind (IntDev or Value) from their net inputs
// and thresholds; what the rules check is added into probe: the argument and
// e^(-x) of a logistic, the exponent of a Gaussian (not finite whenever the
// argument is not).
template <typename T>
TOLVANE_RULE T Activity(UnitKind kind, T netInput, T threshold, T& probe)
{
    if (kind == UnitKind::IntDev) {
        const T x = IntDevArgument(netInput, threshold);
        const Activated<T> a = Logistic(x);
        probe += x + a.Check;
        return a.Activity;
    }
    const Activated<T> a = Gaussian(ValueArgument(netInput, threshold));
    probe += a.Check;
    return a.Activity;
}

// An output unit's error: desired minus actual.
template <typename T>
TOLVANE_RULE T OutputError(T target, T activity)
{
    return target - activity;
}

// ---------------------------------------------------------------- learning
//
// The learning step of one unit is a gain G, formed exactly as the rules form
// the leading product (eta x d x E for an integration device, eta x delta for
// a value unit), so that every weight into the unit becomes w + G x a and its
// threshold theta + G (an integration device's bias moves with its weights)
// or theta - G (a value unit's mean moves against them). Forming G once per
// unit changes no bit and lets the weight loops run over whole rows.

template <typename T>
struct Gain {
    T Step;            // G
    T ThresholdStep;   // +G or -G
};

// The slope d of each activation function at the unit's activity a: a (1 -
// a), formed as (1 - a) x a, for the logistic; x (-2 pi) a for the Gaussian
// of argument x.
template <typename T>
TOLVANE_RULE T LogisticSlope(T a)
{
    return (1.0 - a) * a;
}

template <typename T>
TOLVANE_RULE T GaussianSlope(T x, T a)
{
    return x * (-2 * Pi) * a;
}

// field(&UnitRecord::Activity) and the like give the unit's fields as T: one
// unit's, or a block's in lanes. Only the fields a unit kind uses are read.
//
// An output unit; `error` holds its ErrorTerm and becomes a value unit's delta
// d x E - x x t, the correction term pulling the net input to the mean
// whenever the target is on.
template <typename T, typename Field>
TOLVANE_RULE Gain<T> OutputGain(UnitKind kind, Field field, double eta, T& error)
{
    const T a = field(&UnitRecord::Activity);
    if (kind == UnitKind::IntDev) {
        const T g = eta * LogisticSlope(a) * error;
        return {g, g};
    }
    const T x = ValueArgument(field(&UnitRecord::NetInput), field(&UnitRecord::Threshold));
    error = GaussianSlope(x, a) * error - x * field(&UnitRecord::Target);
    const T g = eta * error;
    return {g, -g};
}

// A hidden unit, with `error` its back-propagated sum (it has no target, so a
// value unit has no correction term; its ErrorTerm is not overwritten).
template <typename T, typename Field>
TOLVANE_RULE Gain<T> HiddenGain(UnitKind kind, Field field, double eta, T error)
{
    const T a = field(&UnitRecord::Activity);
    if (kind == UnitKind::IntDev) {
        const T g = eta * LogisticSlope(a) * error;
        return {g, g};
    }
    const T x = ValueArgument(field(&UnitRecord::NetInput), field(&UnitRecord::Threshold));
    const T g = eta * (GaussianSlope(x, a) * error);
    return {g, -g};
}

// The fields of one unit record, for the rules above.
struct FieldsOf {
    const UnitRecord& Unit;
    TOLVANE_RULE double operator()(double UnitRecord::*field) const { return Unit.*field; }
};

// ---------------------------------------------------------------- scores

// A pattern's or a whole set's squared errors and hits.
struct Score {
    double SSE = 0;
    int Hits = 0;
};

// Output units 1..outputs with errorOf(k) their ErrorTerm: the squared errors
// summed in increasing order from 0, and the units whose squared error is
// strictly below the criterion (a hit).
template <typename Errors>
TOLVANE_RULE Score PatternScore(int outputs, Errors errorOf, double hitCriterion)
{
    Score score;
    for (int k = 1; k <= outputs; ++k) {
        const double e = errorOf(k);
        const double squared = e * e;
        score.SSE += squared;
        if (squared < hitCriterion) ++score.Hits;
    }
    return score;
}

// The total of a measurement or an epoch: each pattern's score added in the
// order the patterns come.
TOLVANE_RULE void AddScore(Score& total, const Score& pattern)
{
    total.Hits += pattern.Hits;
    total.SSE += pattern.SSE;
}

#undef TOLVANE_RULE

}   // namespace tolvane::rules
