// For calls that would deadlock if a lock were held at the wrong time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>

namespace revovu::test {

// Fails, and ends the program (which could not end otherwise), when the call does not
// return within the limit.
inline void ReturnsWithin(std::chrono::seconds limit, std::function<void()> call) {
    auto done = std::async(std::launch::async, std::move(call));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "no return within " << limit.count() << " s: deadlock";
        std::_Exit(1);
    }
    done.get();
}

}  // namespace revovu::test
