// The status line Label1. Several parts of the window write it; a part may take its own
// message off again, but never a message that another part wrote since. A message too long
// for the line loses characters in its middle, where a long path has them to spare, and
// shows whole in the line's tooltip.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <optional>

namespace selvano {

class StatusLine {
  public:
    // Who wrote a message.
    enum class Writer { Settings, Decode, Follow, Listen, Export, Screenshot, Share, Archive };

    explicit StatusLine(QLabel* label) : label_(label) {}

    void Show(Writer writer, const QString& text);

    // Clears the line when it still shows what writer showed last.
    void Withdraw(Writer writer);

  private:
    // Messages may come after the window has gone (a conversion that ends late).
    QPointer<QLabel> label_;
    std::optional<Writer> writer_;  // who wrote the message on the line
    QString shown_;                 // the message as the line shows it
};

}  // namespace selvano
