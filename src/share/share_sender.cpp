#include "share/share_sender.h"

#include <set>

namespace selvano {

ShareRound SendDue(ShareQueue& queue, const Poster& post, std::chrono::system_clock::time_point now,
                   const std::function<bool()>& stop) {
    ShareRound round;
    if (auto pruned = queue.PruneSent(now); !pruned) {
        round.problems.push_back(pruned.error());
    }
    // A server that failed to answer (or answered with a fault of its own) is not asked
    // again in the same round: its other frames wait, untouched, for the next round, so a
    // round with a server down costs one attempt, not one time-out per frame.
    std::set<std::string> resting;
    for (QueuedRequest& entry : queue.Due(now)) {
        if (stop && stop()) {
            break;
        }
        if (resting.contains(entry.request.url)) {
            ++round.waiting;
            continue;
        }
        const SendOutcome outcome = post(entry.request);
        ++entry.attempts;
        if (IsRefusal(outcome)) {
            ++entry.refusals;
        }
        entry.lastError = OutcomeText(outcome);
        Expected<void, std::string> recorded;
        switch (StepAfter(outcome, entry.refusals)) {
            case NextStep::Done:
                recorded = queue.MarkSent(entry);
                ++round.sent;
                break;
            case NextStep::RetryLater:
                if (!IsRefusal(outcome)) {
                    resting.insert(entry.request.url);
                }
                entry.next = now + PauseAfter(entry.attempts);
                recorded = queue.MarkRetry(entry);
                ++round.waiting;
                round.problems.push_back(entry.request.url + ": " + entry.lastError);
                break;
            case NextStep::GiveUp:
                recorded = queue.MarkFailed(entry);
                ++round.failed;
                round.problems.push_back(entry.request.url + ": " + entry.lastError +
                                         ", given up after " + std::to_string(entry.attempts) +
                                         " tries");
                break;
        }
        if (!recorded) {
            round.problems.push_back(recorded.error());
        }
    }
    return round;
}

}  // namespace selvano
