// Prints one number that sums up long training runs of every network type on
// shapes whose layer widths are no multiple of any vector width (1, 3, 7, 9,
// 17, 33 units), with and without direct connections and frozen thresholds.
// The number must not depend on the build (this machine's vector units or
// the plainest x86-64) nor on the kernel set the engine runs.
//
// Usage: training_fingerprint [LEVEL]. LEVEL ("x86-64-v4", "x86-64-v3",
// "x86-64") forces that kernel set; exit status 77 when this processor cannot
// run it. The set used is named on standard error.

#include "KernelDispatch.h"
#include "PublicStuff.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace tolvane;

namespace {

std::uint64_t fingerprint = 1469598103934665603ull;   // FNV-1a over the bits of every value

void Mix(std::uint64_t bits) { fingerprint = (fingerprint ^ bits) * 1099511628211ull; }

void Mix(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Mix(bits);
}

void Mix(const std::string& text)
{
    for (unsigned char c : text) Mix(std::uint64_t{c});
}

struct Shape {
    int Inputs, Hidden, Outputs, Patterns;
};

constexpr Shape Shapes[] = {
    {2, 2, 1, 4}, {8, 3, 8, 8},  {30, 10, 1, 50}, {64, 32, 10, 40}, {9, 40, 35, 13},
    {1, 1, 1, 3}, {3, 7, 3, 6},  {7, 9, 17, 10},  {17, 33, 9, 12},  {33, 17, 33, 9},
    {9, 3, 7, 5}, {1, 17, 1, 7}, {33, 1, 3, 8},   {3, 33, 7, 11},   {5, 6, 8, 9},
};

NetworkState MakeNetwork(const Shape& shape, std::string_view type, bool direct, bool frozen)
{
    const auto [I, J, K, P] = shape;
    NetworkState s;
    s.NumInputs = I;
    s.NumHidden = J;
    s.NumOutputs = K;
    s.NumPatterns = P;
    s.NumTargets = K * P;
    s.InputPatterns.Dimension(P, I);
    s.DesiredOutputs.Dimension(P, K);
    s.PatternOrder.assign(P + 1, 0);
    for (int p = 1; p <= P; ++p) {
        for (int i = 1; i <= I; ++i) s.InputPatterns(p, i) = ((p * 7 + i * 3) % 11) / 10.0;
        for (int k = 1; k <= K; ++k) s.DesiredOutputs(p, k) = (p + k) % 2;
    }
    DimensionLayers(s);
    s.DirectConnections = direct;
    if (direct) DimensionDirectConnections(s);
    s.FreezeThresholds = frozen;
    s.Random.PinSeed(7);
    s.MinStartBias = -0.5;
    s.MaxStartBias = 0.5;
    RandomizeWeights(s);
    RandomizeThresholds(s);
    const LayerKeys keys = UnitTypesOfNetwork(type);
    SetLayerUnitType(s, keys.Output, "Out");
    SetLayerUnitType(s, keys.Hidden, "Hidden");
    s.LearningRate = keys.Output == std::string_view("IntDev") ? 0.3 : 0.01;
    s.HitCriterion = 0.05;
    return s;
}

// 50 epochs, each measured; a fault ends the run and goes into the number too.
void Train(NetworkState& s)
{
    for (int epoch = 0; epoch < 50; ++epoch) {
        MaybeFault fault = TrainEpoch(s);
        if (!fault) fault = MeasureNetwork(s);
        if (fault) {
            Mix(fault->Describe());
            return;
        }
        Mix(s.TotalSSE);
        Mix(static_cast<double>(s.HitCount));
    }
}

void MixNetwork(const NetworkState& s)
{
    for (const Array2D<double>* weights :
         {&s.InputHiddenWeights, &s.HiddenOutputWeights, &s.InputOutputWeights})
        for (int r = 0; r <= weights->LastRow(); ++r)
            for (int c = 0; c <= weights->LastColumn(); ++c) Mix((*weights)(r, c));
    for (const Layer* layer : {&s.HiddenUnits, &s.OutputUnits})
        for (const UnitRecord& u : *layer) {
            Mix(u.NetInput);
            Mix(u.Threshold);
            Mix(u.Activity);
            Mix(u.ErrorTerm);
        }
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !ForceKernelLevel(argv[1])) {
        std::fprintf(stderr, "this processor cannot run the %s kernels\n", argv[1]);
        return 77;
    }
    std::fprintf(stderr, "kernels: %s\n", std::string(ActiveKernels().Level).c_str());
    for (const char* type : {"IntDev", "Value", "Hybrid1", "Hybrid2"})
        for (const Shape& shape : Shapes)
            for (const bool direct : {false, true})
                for (const bool frozen : {false, true}) {
                    NetworkState s = MakeNetwork(shape, type, direct, frozen);
                    Train(s);
                    MixNetwork(s);
                }
    std::printf("%016llx\n", static_cast<unsigned long long>(fingerprint));
    return 0;
}
