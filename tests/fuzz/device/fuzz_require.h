// The one check of the fuzz targets: a broken property aborts the run, and libFuzzer keeps the
// input that got there.
#pragma once

#include <cstdlib>

namespace revovu::fuzz {

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace revovu::fuzz
