// Tests in Paris time, whose year has both daylight-saving changes; the runner's zone put back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

class temps_paris : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        ancien_ = tz ? tz : "";
        avait_ = tz != nullptr;
        ::setenv("TZ", "Europe/Paris", 1);
        ::tzset();
    }
    void TearDown() override {
        if (avait_) {
            ::setenv("TZ", ancien_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    std::string ancien_;
    bool avait_ = false;
};
