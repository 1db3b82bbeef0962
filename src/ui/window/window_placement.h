#pragma once

class QWidget;

namespace selvano {

// Moves a window that is about to be shown to the middle of the screen it is on.
void CentreOnScreen(QWidget& window);

}  // namespace selvano
