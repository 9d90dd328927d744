#pragma once
// The threshold start-range page: range and sign of the random starting
// thresholds (biases of integration devices, means of value units).

#include "StartRangePage.h"

namespace tolvane {

class BiasStart final : public StartRangePage {
    Q_OBJECT

public:
    BiasStart(const PageServices& services, NetworkState& state);
};

}   // namespace tolvane
