// Which sound input to listen to: a small dialog listing the inputs, the system's default
// chosen at first.
#pragma once

#include <QAudioDevice>

#include <optional>

class QWidget;

namespace selvano {

// Empty when the operator cancels. Asks nothing when there is no input at all.
std::optional<QAudioDevice> ChooseInputDevice(QWidget* parent);

}  // namespace selvano
