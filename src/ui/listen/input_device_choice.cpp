#include "ui/listen/input_device_choice.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMediaDevices>
#include <QStringList>

namespace selvano {

std::optional<QAudioDevice> ChooseInputDevice(QWidget* parent) {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        return std::nullopt;
    }
    QStringList names;
    int preselected = 0;
    for (const QAudioDevice& input : inputs) {
        if (input.isDefault()) {
            preselected = static_cast<int>(names.size());
        }
        names << input.description();
    }
    bool chosen = false;
    const QString name = QInputDialog::getItem(
        parent, QCoreApplication::translate("InputDeviceChoice", "Listen"),
        QCoreApplication::translate("InputDeviceChoice", "Listen to the sound input:"), names,
        preselected, false, &chosen);
    if (!chosen) {
        return std::nullopt;
    }
    return inputs.at(static_cast<qsizetype>(names.indexOf(name)));
}

}  // namespace selvano
