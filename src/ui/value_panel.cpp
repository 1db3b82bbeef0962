/*
 * Fills the value panel from the frame records in the shared AppState. InitChannels names the
 * channels from the frame field table and labels each option, value box and unit label. ShowFrame
 * writes one frame's values into the boxes, using the decimal mark given at construction, and then
 * marks copy errors.
 */
#include "ui/value_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <utility>

#include "decoder/value_text.h"
#include "ui/copy_error_marks.h"

namespace selvano {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ValuePanel::ValuePanel(AppState& state, const PanelControls& controls, std::string decimalMark)
    : state_(state), controls_(controls), decimalMark_(std::move(decimalMark)) {}

void ValuePanel::InitChannels() {
    for (const FrameField& field : kFrameFields) {
        // Each field's slot picks its channel; a field with no unit leaves that channel's unit as
        // it was.
        ChannelInfo& channel = state_.Channels[static_cast<std::size_t>(field.slot)];
        channel.Name = FromUtf8(field.name);
        if (!field.unit.empty()) {
            channel.Unit = FromUtf8(field.unit);
        }
    }
    for (std::size_t i = 0; i < kChannelCount; ++i) {
        controls_.Option1[i]->setText(state_.Channels[i].Name);
        // A screen reader names a value box by its channel, as its caption beside it shows.
        controls_.Text1[i]->setAccessibleName(state_.Channels[i].Name);
        // A channel whose unit label is null gets no unit text.
        if (QLabel* unitLabel = controls_.Label2[i]) {
            unitLabel->setText(state_.Channels[i].Unit);
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        controls_.Text1[i]->clear();
    }
}

bool ValuePanel::ShowFrame(int k) {
    const FrameRecord* frame = state_.telemetry.Frames.Find(k);
    if (frame == nullptr) {
        // Frame k is not held: every box keeps its text.
        return false;
    }
    for (int i = 0; i < kChannelCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // A channel for which ChannelText gives nothing keeps whatever its box already shows.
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
    // Taken from the system locale at the moment of the call.
    return QLocale::system().decimalPoint().toStdString();
}

}  // namespace selvano
