// One round of sending: every request of the queue that is due is tried once, and the
// queue records what came of it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "share/answer_rule.h"
#include "share/share_queue.h"

namespace selvano {

using Poster = std::function<SendOutcome(const ShareRequest&)>;

struct ShareRound {
    std::size_t sent = 0;
    std::size_t waiting = 0;  // tried and kept for a later round
    std::size_t failed = 0;   // given up in this round
    // Taken by the server, but the mark that says so could not be written: not sent
    // again by this program, but the next one would, until the queue's folder is mended.
    std::size_t unmarked = 0;
    // Waiting for a server that the settings no longer name, due or not, by address: kept,
    // not sent.
    std::map<std::string, std::size_t> held;
    std::vector<std::string> problems;  // why requests failed, for the operator
};

// Tries the requests due at now with post, for the servers of servers only. stop is asked
// between requests, so a round can end early (the program closes); what was not tried
// stays due. A server that does not answer, or answers with a fault of its own, is tried
// once per round. A request another program claimed is left to it. The round first lets
// the queue forget the old sent frames (ShareQueue::PruneSent: once a day), in the sending
// thread, so that no window ever waits for it.
ShareRound SendDue(ShareQueue& queue, const Poster& post, std::chrono::system_clock::time_point now,
                   const std::set<std::string>& servers, const std::function<bool()>& stop = {});

}  // namespace selvano
