/*
 * Keeps a reception time on each stamped text block as user data. StampReceptionTime attaches a
 * ReceptionStamp, ReceptionTimeOf reads it back, and LineReceptionTimes gives one time per line.
 */
#include "ui/input_box/line_reception_times.h"

#include <QTextBlockUserData>
#include <QTextDocument>

namespace selvano {
namespace {

class ReceptionStamp : public QTextBlockUserData {
  public:
    explicit ReceptionStamp(ReceptionTime time) : time_(time) {}
    ReceptionTime Time() const { return time_; }

  private:
    ReceptionTime time_;
};

}  // namespace

void StampReceptionTime(QTextBlock block, ReceptionTime time) {
    // The document owns the stamp and deletes the one it replaces.
    block.setUserData(new ReceptionStamp(time));
}

std::optional<ReceptionTime> ReceptionTimeOf(const QTextBlock& block) {
    if (const auto* stamp = dynamic_cast<const ReceptionStamp*>(block.userData())) {
        return stamp->Time();
    }
    return std::nullopt;
}

std::vector<std::optional<ReceptionTime>> LineReceptionTimes(const QTextDocument& document) {
    std::vector<std::optional<ReceptionTime>> times;
    bool anyTime = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const std::optional<ReceptionTime> time = ReceptionTimeOf(block);
        anyTime = anyTime || time.has_value();
        // A block holding one U+2028 gives two lines, both with the block's time.
        times.insert(times.end(), 1 + block.text().count(QChar::LineSeparator), time);
    }
    // An empty result stands for no stamped block, not for a list of empty times.
    if (!anyTime) {
        times.clear();
    }
    return times;
}

}  // namespace selvano
