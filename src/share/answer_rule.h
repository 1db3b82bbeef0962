// What the answer to a shared frame means for that frame: sent, try again later, or give
// up. A frame is never dropped for a fault of the network or of the server (5xx, no
// answer, a dropped connection): it waits, with longer and longer pauses. Only a server
// that refuses the frame itself (4xx, or a redirection that could not be followed) gets it
// at most kTriesOnRefusal times.
#pragma once

#include <chrono>
#include <string>

namespace selvano {

// What one attempt to send a frame gave.
struct SendOutcome {
    int status = 0;         // the HTTP status; 0 when no answer came
    std::string transport;  // why no answer came (refused, timed out, dropped...), or why a
                            // redirection was not followed
    std::string answer;     // the start of a refusal's body: what the server says is wrong
};

// How much of a server's answer is kept, in bytes: enough for a list of errors.
inline constexpr std::size_t kAnswerKept = 1024;

enum class NextStep { Done, RetryLater, GiveUp };

inline constexpr int kTriesOnRefusal = 3;
inline constexpr std::chrono::seconds kFirstPause{30};
inline constexpr std::chrono::seconds kLongestPause{std::chrono::hours{1}};

// After the given attempt (1 for the first) with its outcome. refusals counts the 4xx
// answers so far, this one included.
NextStep StepAfter(const SendOutcome& outcome, int refusals);

// The pause before the next attempt after this many attempts: kFirstPause, doubled after
// every attempt, at most kLongestPause.
std::chrono::seconds PauseAfter(int attempts);

// Whether the answer is a refusal of the frame (3xx left after redirections, 4xx), rather
// than a passing fault; a request timed out (408) or too many requests (429) pass.
bool IsRefusal(const SendOutcome& outcome);

// The outcome in words for the operator: "HTTP 400: [the server's answer]", "HTTP 503", or
// the transport error. Line ends and other control characters of the answer are spaces.
std::string OutcomeText(const SendOutcome& outcome);

}  // namespace selvano
