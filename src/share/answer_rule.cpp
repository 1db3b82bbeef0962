/*
 * Turns the outcome of one send into the next step, the pause before retrying, and a line of text
 * for the operator.
 */
#include "share/answer_rule.h"

#include <algorithm>

namespace selvano {

// 408 and 429 ask for a later try, so they are not refusals; neither are 5xx nor a status of 0.
bool IsRefusal(const SendOutcome& outcome) {
    return outcome.status >= 300 && outcome.status < 500 && outcome.status != 408 &&
           outcome.status != 429;
}

NextStep StepAfter(const SendOutcome& outcome, int refusals) {
    if (outcome.status >= 200 && outcome.status < 300) {
        return NextStep::Done;
    }
    // With kTriesOnRefusal at 3, refusals 1 and 2 retry and the third gives up; every other
    // outcome that is not 2xx retries without limit.
    if (IsRefusal(outcome) && refusals >= kTriesOnRefusal) {
        return NextStep::GiveUp;
    }
    return NextStep::RetryLater;
}

std::chrono::seconds PauseAfter(int attempts) {
    std::chrono::seconds pause = kFirstPause;
    // From 30 s, attempts 1, 2 and 3 give 30, 60 and 120 s; doubling stops once an hour is
    // reached, and 0 or fewer attempts give 30 s.
    for (int i = 1; i < attempts && pause < kLongestPause; ++i) {
        pause *= 2;
    }
    return std::min(pause, kLongestPause);
}

std::string OutcomeText(const SendOutcome& outcome) {
    if (outcome.status != 0) {
        std::string text = "HTTP " + std::to_string(outcome.status);
        if (!outcome.transport.empty()) {
            text += " (" + outcome.transport + ")";
        }
        if (!outcome.answer.empty()) {
            std::string answer = outcome.answer.substr(0, kAnswerKept);
            // Control bytes become spaces so the answer stays on one line; bytes above 0x7f are
            // kept.
            for (char& c : answer) {
                const auto code = static_cast<unsigned char>(c);
                c = code < 0x20 || code == 0x7f ? ' ' : c;
            }
            text += ": " + answer;
        }
        return text;
    }
    return outcome.transport.empty() ? std::string("no answer") : outcome.transport;
}

}  // namespace selvano
