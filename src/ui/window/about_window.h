// The one about window of the program: created on demand, destroyed when it is closed.
#pragma once

#include <QPointer>

namespace selvano {

class Info;

class AboutWindow {
  public:
    // Shows the about window, creating it when none is open, and brings it to the front.
    void Show();

    // Closes the about window if one is open.
    void Close();

    // The open about window, or nullptr.
    Info* Window() const;

  private:
    QPointer<Info> info_;
};

}  // namespace selvano
