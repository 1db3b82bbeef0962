#include "share/answer_rule.h"

#include <gtest/gtest.h>

namespace selvano {
namespace {

using namespace std::chrono_literals;

TEST(AnswerRule, WhatEachAnswerMeans) {
    const struct {
        SendOutcome outcome;
        int refusals;
        NextStep step;
    } cases[] = {
        {{200, {}, {}}, 0, NextStep::Done},
        {{201, {}, {}}, 0, NextStep::Done},
        {{400, {}, {}}, 1, NextStep::RetryLater},
        {{400, {}, {}}, kTriesOnRefusal, NextStep::GiveUp},
        {{404, {}, {}}, kTriesOnRefusal, NextStep::GiveUp},
        {{301, {}, {}}, kTriesOnRefusal, NextStep::GiveUp},
        // Passing faults never give a frame up.
        {{408, {}, {}}, 10, NextStep::RetryLater},
        {{429, {}, {}}, 10, NextStep::RetryLater},
        {{500, {}, {}}, 10, NextStep::RetryLater},
        {{503, {}, {}}, 10, NextStep::RetryLater},
        {{0, "Connection refused", {}}, 10, NextStep::RetryLater},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepAfter(c.outcome, c.refusals), c.step) << OutcomeText(c.outcome);
    }
}

TEST(AnswerRule, PausesDoubleUpToAnHour) {
    EXPECT_EQ(PauseAfter(1), 30s);
    EXPECT_EQ(PauseAfter(2), 60s);
    EXPECT_EQ(PauseAfter(3), 120s);
    EXPECT_EQ(PauseAfter(8), 3600s);
    EXPECT_EQ(PauseAfter(1000), 3600s);
}

}  // namespace
}  // namespace selvano
