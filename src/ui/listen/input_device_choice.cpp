/*
 * Picks the sound input to listen to, remembered by the id stored under kDeviceKey.
 * ChooseInputDevice asks the operator, preselecting the remembered input or else the system
 * default, and stores the choice. RememberedInputDevice takes the same id without asking. Both
 * give nothing when there is no input.
 */
#include "ui/listen/input_device_choice.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMediaDevices>
#include <QSettings>
#include <QStringList>

namespace selvano {

namespace {

// The device's id is what stays the same from one run to the next; its description may
// be shared by two inputs.
const QString kDeviceKey = QStringLiteral("Listening/device");

}  // namespace

std::optional<QAudioDevice> ChooseInputDevice(QWidget* parent, QSettings& settings) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray last = settings.value(kDeviceKey).toByteArray();
    QStringList names;
    int preselected = -1;
    // Index 0 is used when no input is marked default.
    int systemDefault = 0;
    for (const QAudioDevice& input : inputs) {
        if (input.id() == last) {
            preselected = static_cast<int>(names.size());
        }
        if (input.isDefault()) {
            systemDefault = static_cast<int>(names.size());
        }
        names << input.description();
    }
    bool chosen = false;
    const QString name = QInputDialog::getItem(
        parent, QCoreApplication::translate("InputDeviceChoice", "Listen"),
        QCoreApplication::translate("InputDeviceChoice", "Listen to the sound input:"), names,
        preselected >= 0 ? preselected : systemDefault, false, &chosen);
    // A cancelled dialog returns nothing and leaves the stored id as it was.
    if (!chosen) {
        return std::nullopt;
    }
    // indexOf finds the first input with the chosen description.
    const QAudioDevice& device = inputs.at(static_cast<qsizetype>(names.indexOf(name)));
    settings.setValue(kDeviceKey, device.id());
    return device;
}

std::optional<QAudioDevice> RememberedInputDevice(QSettings& settings) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray last = settings.value(kDeviceKey).toByteArray();
    // This is the first input unless a later one is marked default; an input matching the stored
    // id is returned as soon as the loop reaches it.
    const QAudioDevice* systemDefault = &inputs.front();
    for (const QAudioDevice& input : inputs) {
        if (input.id() == last) {
            return input;
        }
        if (input.isDefault()) {
            systemDefault = &input;
        }
    }
    return *systemDefault;
}

}  // namespace selvano
