/*
 * Marks each frame field's box using the copy-error check. A suspect field gets the suspect colour
 * and its reason as the tool tip; any other field gets the plain colour and no tip.
 */
#include "copy_error_marks.h"

#include <QLineEdit>
#include <QPalette>

#include "copy_errors.h"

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

void MarkCopyErrors(const std::array<QLineEdit*, kChannelCount>& boxes,
                    std::string_view frameLine) {
    for (const FrameField& field : kFrameFields) {
        // The box is chosen by the field's slot, not by its place in kFrameFields.
        QLineEdit* box = boxes[static_cast<std::size_t>(field.slot)];
        if (const auto reason = SuspectReason(frameLine, field)) {
            SetMark(box, kSuspectTextColour, QString::fromStdString(*reason));
        } else {
            SetMark(box, kPlainTextColour, QString());
        }
    }
}

}  // namespace selvano
