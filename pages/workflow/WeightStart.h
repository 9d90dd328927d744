#pragma once
// The weight start-range page: range and sign of the random starting weights.

#include "StartRangePage.h"

namespace tolvane {

class WeightStart final : public StartRangePage {
    Q_OBJECT

public:
    WeightStart(const PageServices& services, NetworkState& state);
};

}   // namespace tolvane
