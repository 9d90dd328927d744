// Prints one number that sums up long training runs of every network type on
// several shapes, with and without direct connections. Built twice, for this
// machine's vector units and for the plainest x86-64, the two must print the
// same: results may not depend on build flags or vector width.

#include "PublicStuff.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

using namespace tolvane;

namespace {

std::uint64_t fingerprint = 1469598103934665603ull;   // FNV-1a over the bits of every value

void Mix(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    fingerprint = (fingerprint ^ bits) * 1099511628211ull;
}

}   // namespace

int main()
{
    for (const char* type : {"IntDev", "Value", "Hybrid1", "Hybrid2"})
        for (auto [I, J, K, P] : {std::array<int, 4>{2, 2, 1, 4},
                                  {8, 3, 8, 8},
                                  {30, 10, 1, 50},
                                  {64, 32, 10, 40},
                                  {9, 40, 35, 13}}) {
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
            s.DirectConnections = I % 2 == 0;
            if (s.DirectConnections) DimensionDirectConnections(s);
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
            for (int epoch = 0; epoch < 50; ++epoch) {
                if (auto fault = TrainEpoch(s)) {
                    std::printf("%s %d-%d-%d: %s\n", type, I, J, K, fault->Describe().c_str());
                    return 1;
                }
                if (MeasureNetwork(s)) return 2;
                Mix(s.TotalSSE);
                Mix(s.HitCount);
            }
            for (int i = 0; i <= I; ++i)
                for (int j = 0; j <= J; ++j) Mix(s.InputHiddenWeights(i, j));
            for (int j = 0; j <= J; ++j)
                for (int k = 0; k <= K; ++k) Mix(s.HiddenOutputWeights(j, k));
            for (const Layer* layer : {&s.HiddenUnits, &s.OutputUnits})
                for (const UnitRecord& u : *layer) {
                    Mix(u.NetInput);
                    Mix(u.Threshold);
                    Mix(u.Activity);
                    Mix(u.ErrorTerm);
                }
        }
    std::printf("%016llx\n", static_cast<unsigned long long>(fingerprint));
    return 0;
}
