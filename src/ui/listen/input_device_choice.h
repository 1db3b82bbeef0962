// Which sound input to listen to: a small dialog listing the inputs, the one chosen last
// time preselected, or else the system's default.
#pragma once

#include <QAudioDevice>

#include <optional>

class QSettings;
class QWidget;

namespace selvano {

// Empty when the operator cancels. Asks nothing when there is no input at all. The choice
// is kept in settings for the next time.
std::optional<QAudioDevice> ChooseInputDevice(QWidget* parent, QSettings& settings);

// Without asking: the input chosen last time when it is there, or else the system's
// default; empty when there is no input at all.
std::optional<QAudioDevice> RememberedInputDevice(QSettings& settings);

}  // namespace selvano
