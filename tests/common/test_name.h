#pragma once

#include <gtest/gtest.h>

#include <string>

namespace selvano::testing_support {

// "Suite-Test" for the test that is running, for names of files it makes.
inline std::string CurrentTestName() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "-" + test->name();
}

}  // namespace selvano::testing_support
