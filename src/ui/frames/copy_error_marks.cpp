/*
 * Walks every field of the frame format and sets its value box's text colour and tooltip from the
 * frame's suspect bits, with SuspectNote giving the tooltip text.
 */
#include "ui/frames/copy_error_marks.h"

#include <QLineEdit>
#include <QPalette>

#include "decoder/copy_errors.h"

namespace selvano {

namespace {

// Changing a palette restyles the box, so a box whose mark stays is left alone.
void SetMark(QLineEdit* box, const QColor& textColour, const QString& toolTip) {
    if (box->palette().color(QPalette::Text) != textColour) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, textColour);
        box->setPalette(palette);
    }
    if (box->toolTip() != toolTip) {
        box->setToolTip(toolTip);
    }
}

}  // namespace

void MarkCopyErrors(const std::array<QLineEdit*, kChannelCount>& boxes, const FrameRecord& frame) {
    for (const FrameField& field : kFrameFields) {
        const auto slot = static_cast<std::size_t>(field.slot);
        if (frame.suspect.Test(field.slot)) {
            const auto note = SuspectNote(frame, field);
            // When SuspectNote returns no note, the box still turns red but its tooltip is empty.
            SetMark(boxes[slot], kSuspectTextColour, QString::fromStdString(note.value_or("")));
        } else {
            // Clearing runs for every plain field too, so a mark left from the frame shown before
            // goes away.
            SetMark(boxes[slot], kPlainTextColour, QString());
        }
    }
}

}  // namespace selvano
