#include "share/share_sender.h"

#include "share/share_requests.h"

namespace selvano {

ShareRound SendDue(ShareQueue& queue, const Poster& post, std::chrono::system_clock::time_point now,
                   const std::set<std::string>& servers, const std::function<bool()>& stop) {
    ShareRound round;
    if (auto pruned = queue.PruneSent(now); !pruned) {
        round.problems.push_back(pruned.error());
    }
    // A server that failed to answer (or answered with a fault of its own) is not asked
    // again in the same round: its other frames wait, untouched, for the next round, so a
    // round with a server down costs one attempt, not one time-out per frame.
    std::set<std::string> resting;
    const std::vector<QueuedRequest> due = queue.Due(now);
    for (std::string& damaged : queue.TakeDamaged()) {
        round.problems.push_back(std::move(damaged));
    }
    for (const auto& [url, count] : queue.WaitingByServer()) {
        if (!servers.contains(url)) {
            round.held[url] = count;
        }
    }
    for (QueuedRequest entry : due) {
        if (stop && stop()) {
            break;
        }
        if (!servers.contains(entry.request.url)) {
            continue;
        }
        if (resting.contains(entry.request.url)) {
            ++round.waiting;
            continue;
        }
        const auto claim = queue.Claim(entry, now);
        if (!claim) {
            continue;  // another program sends it, sent it, or put it off
        }
        const std::string server = WithoutPassword(entry.request.url);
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
                if (recorded) {
                    ++round.sent;
                } else {
                    ++round.unmarked;
                    round.problems.push_back(
                        server + " took a frame, but it could not be marked as sent (" +
                        recorded.error() +
                        "): this run does not send it again, the next would unless the "
                        "queue's folder can be written");
                    continue;
                }
                break;
            case NextStep::RetryLater:
                if (!IsRefusal(outcome)) {
                    resting.insert(entry.request.url);
                }
                entry.next = now + PauseAfter(entry.attempts);
                recorded = queue.MarkRetry(entry);
                ++round.waiting;
                round.problems.push_back(server + ": " + entry.lastError);
                break;
            case NextStep::GiveUp:
                recorded = queue.MarkFailed(entry);
                ++round.failed;
                round.problems.push_back(server + ": " + entry.lastError + ", given up after " +
                                         std::to_string(entry.attempts) + " tries");
                break;
        }
        if (!recorded) {
            round.problems.push_back(recorded.error());
        }
    }
    return round;
}

}  // namespace selvano
