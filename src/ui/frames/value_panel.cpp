/*
 * Captions the panel's controls once from the frame format's field table. On each ShowFrame it
 * looks up a frame in the telemetry store, writes each channel's formatted value into its box,
 * then marks the copy errors. The store and the controls are held by reference, so both must
 * outlive the panel.
 */
#include "ui/frames/value_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <utility>

#include "decoder/value_text.h"
#include "ui/frames/copy_error_marks.h"

namespace selvano {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ValuePanel::ValuePanel(const TelemetryState& telemetry, const PanelControls& controls,
                       std::string decimalMark)
    : telemetry_(telemetry), controls_(controls), decimalMark_(std::move(decimalMark)) {}

void ValuePanel::InitChannels() {
    for (const FrameField& field : kFrameFields) {
        // Each field goes to the controls at its slot, not at its place in kFrameFields.
        const auto i = static_cast<std::size_t>(field.slot);
        const QString name = FromUtf8(field.name);
        controls_.Option1[i]->setText(name);
        // A screen reader names a value box by its channel, as its caption beside it shows.
        controls_.Text1[i]->setAccessibleName(name);
        // Label2 holds nullptr where a channel has no unit label, and that unit is then skipped.
        if (QLabel* unitLabel = controls_.Label2[i]) {
            unitLabel->setText(FromUtf8(field.unit));
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        controls_.Text1[i]->clear();
    }
}

bool ValuePanel::ShowFrame(int k) {
    const FrameRecord* frame = telemetry_.Frames.Find(k);
    if (frame == nullptr) {
        return false;
    }
    for (int i = 0; i < kChannelCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Where ChannelText gives no text for a value, that box keeps whatever it showed before.
        if (const auto text = ChannelText(i, frame->Value[slot], decimalMark_)) {
            // A box given its own text again would still be painted again.
            const QString shown = QString::fromStdString(*text);
            if (controls_.Text1[slot]->text() != shown) {
                controls_.Text1[slot]->setText(shown);
            }
        }
    }
    MarkCopyErrors(controls_.Text1, *frame);
    return true;
}

std::string SystemDecimalMark() {
    return QLocale::system().decimalPoint().toStdString();
}

}  // namespace selvano
