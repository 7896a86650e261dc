// How many rounds a racing case runs. The default is the case's own; QUARVEL_STRESS=N runs every
// racing case N times as many rounds, to hunt a rare interleaving (QUARVEL_STRESS=20).
#pragma once

#include <algorithm>
#include <cstdlib>

namespace quarvel::test {

inline int stressRounds(int byDefault) {
    const char* factor = std::getenv("QUARVEL_STRESS");
    return factor != nullptr ? byDefault * std::max(1, std::atoi(factor)) : byDefault;
}

} // namespace quarvel::test
