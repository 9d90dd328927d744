#pragma once
// The engine's procedures over the network state: activation, the forward pass
// and its scoring, the learning rules, starting weights and the pattern order.
//
// Sums are accumulated exactly in the order the rules give (sending units in
// increasing order, each net input starting from 0) and products are formed
// left to right, so a network trained twice from the same start and order is
// identical to the last bit, whatever the compiler's vector width.
//
// Floating-point overflow, division by zero and invalid operations are faults,
// never silent infinities: an operation that meets one stops at once (the units
// and weights updated so far keep their new values) and returns the fault.
//
// The state is shared by every page, so it may hold arrays of another problem
// or network than its sizes describe (patterns read since the layers were
// made). Every procedure that returns a fault first checks, once per call,
// that the arrays it indexes have the shapes the sizes give and that the
// pattern or unit asked for exists; when not it changes nothing and returns a
// fault of kind MismatchedSizes or IndexOutOfRange. The procedures that
// return no fault never reach past the arrays they are given.

#include "NetworkState.h"

#include <numbers>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

enum class FaultKind {
    Overflow,
    DivisionByZero,
    InvalidOperation,
    MismatchedSizes,   // an array's shape is not the one the sizes give (Layer: where; None: the patterns)
    IndexOutOfRange,   // no such pattern (Pattern) or unit (Layer and Unit)
};
enum class FaultLayer { None, Input, Hidden, Output };

struct ArithmeticFault {
    FaultKind Kind = FaultKind::Overflow;
    std::string_view Operation;   // the engine procedure that met it, e.g. "PresentPattern"
    FaultLayer Layer = FaultLayer::None;
    int Unit = 0;      // unit of that layer, 0 when none applies
    int Pattern = 0;   // pattern being presented or learned, 0 when unknown

    // One sentence a page can show, e.g. "Overflow in Logistic at hidden unit 3 (pattern 2)."
    std::string Describe() const;
    // A fault of the arithmetic rather than a state that does not fit together.
    bool Arithmetic() const
    {
        return Kind != FaultKind::MismatchedSizes && Kind != FaultKind::IndexOutOfRange;
    }
    bool operator==(const ArithmeticFault&) const = default;
};

// Empty when the operation completed.
using MaybeFault = std::optional<ArithmeticFault>;

// An activity, or the fault met on the way to it (Activity then 0).
struct Activation {
    double Activity = 0;
    MaybeFault Fault;
};

// 1 / (1 + e^(-x)) and e^(-pi * x * x), with the checks ActivateUnit makes:
// below about -709.78, e^(-x) leaves the double range, an overflow in
// "Logistic"; pi x^2 beyond it is an overflow in "Gaussian"; x itself not
// finite is an overflow (infinity) or an invalid operation (NaN) of either.
Activation Logistic(double x);
Activation Gaussian(double x);
inline double Pi() { return std::numbers::pi; }   // the same double as 4 * arctan(1)

// The check the procedures make, for the readers of the state outside the
// engine: a MismatchedSizes fault of "CheckShapes" naming the first layer,
// weights or pattern array whose shape differs from what the sizes give, the
// response arrays included (as the post-training page fills them); empty when
// all match.
[[nodiscard]] MaybeFault CheckShapes(const NetworkState& state);

// Forward pass and scoring. layer is "Out" or "Hid"; any other selector does nothing.
[[nodiscard]] MaybeFault ActivateUnit(NetworkState& state, std::string_view layer, int unit);
[[nodiscard]] MaybeFault PresentPattern(NetworkState& state, int pattern);
double PatternSSE(const NetworkState& state);
int PatternHits(const NetworkState& state);

// Learning, for the pattern last presented.
[[nodiscard]] MaybeFault TrainPattern(NetworkState& state);
[[nodiscard]] MaybeFault TrainOutputUnit(NetworkState& state, int unit);
void ClearHiddenErrors(NetworkState& state);
[[nodiscard]] MaybeFault BackpropagateErrors(NetworkState& state);
[[nodiscard]] MaybeFault TrainHiddenUnit(NetworkState& state, int unit);

// Starting weights and pattern order. layer is "Out" or "Hidden".
void SetLayerUnitType(NetworkState& state, std::string_view unitTypeKey, std::string_view layer);
double RandomStart(NetworkState& state, double upper, double lower, std::string_view signRule);
// Starts the generator on the seed given, or on a fresh one from the clock,
// and draws every weight; RandomizeThresholds goes on in the same sequence.
// Both note in state.Start what they drew from.
void RandomizeWeights(NetworkState& state, std::optional<Seed> seed = std::nullopt);
void RandomizeThresholds(NetworkState& state);
// Draws the starting weights and thresholds of the network in place again,
// from its seed and the ranges noted when it started, and leaves the
// generator where the first draw left it; false (nothing changed) when no
// network has been started.
bool RedrawStartingValues(NetworkState& state);
// Re-seeds the generator to the next stream of the network's seed, then sets
// the order of the next epoch.
void SetPatternOrder(NetworkState& state);

// Unit-type keys of the output and hidden layers for a network-type key
// ("IntDev", "Value", "Hybrid1", "Hybrid2"); empty keys for any other.
struct LayerKeys {
    std::string_view Output;
    std::string_view Hidden;
};
LayerKeys UnitTypesOfNetwork(std::string_view networkType);

// One epoch of online learning: SetPatternOrder, then every pattern in that
// order presented and learned at once.
[[nodiscard]] MaybeFault TrainEpoch(NetworkState& state);

// Presents every pattern in file order with the weights as they stand and
// sets HitCount and TotalSSE.
[[nodiscard]] MaybeFault MeasureNetwork(NetworkState& state);

// MeasureNetwork that also keeps every pattern's responses: OutputResponses(p, k)
// and HiddenResponses(p, j) get the activities each pattern gives. Both arrays
// are first re-created for NumPatterns and the layers' sizes when they have
// another shape.
[[nodiscard]] MaybeFault MeasureResponses(NetworkState& state);

}   // namespace tolvane
