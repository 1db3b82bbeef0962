#include "ui/input_box/beacon_text_box.h"

#include <QMimeData>

namespace selvano {

BeaconTextBox::BeaconTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

void BeaconTextBox::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !(textInteractionFlags() & Qt::TextEditable)) {
        return;
    }
    // As typed text: every CR LF, LF or CR starts a new line, and a selection is replaced.
    insertPlainText(source->text());
    ensureCursorVisible();
}

}  // namespace selvano
