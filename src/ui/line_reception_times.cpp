#include "ui/line_reception_times.h"

#include <QTextBlockUserData>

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

}  // namespace selvano
