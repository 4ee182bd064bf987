// test_main.cpp - main of every test program. The toolkit's test driver is
// on for every test: message boxes, modal runs and pickers must have queued
// answers, and a missing one fails the test instead of waiting.

#include "platform/toolkit/ndtest.h"

#include <gtest/gtest.h>

static void driver_failure(const char* text) {
    ADD_FAILURE() << "toolkit test driver: " << text;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ndtest_enable(driver_failure);
    return RUN_ALL_TESTS();
}
