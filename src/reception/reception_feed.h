// The one road received text travels: each source publishes what it received, and every
// consumer that subscribed takes it, in the order they subscribed, before Publish returns.
// It belongs to one thread; sources working elsewhere hand their lines to that thread first.
#pragma once

#include <functional>
#include <vector>

#include "reception/received_lines.h"

namespace selvano {

class ReceptionFeed {
  public:
    using Consumer = std::function<void(const ReceivedLines&)>;

    // consumer takes every delivery from now on, for as long as the feed lives.
    void Subscribe(Consumer consumer) { consumers_.push_back(std::move(consumer)); }

    void Publish(const ReceivedLines& lines) const {
        for (const Consumer& consumer : consumers_) {
            consumer(lines);
        }
    }

  private:
    std::vector<Consumer> consumers_;
};

}  // namespace selvano
