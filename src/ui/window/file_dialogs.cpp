/*
 * Implements the file dialogs with Qt. Opening uses the static QFileDialog call, while saving
 * builds its own dialog so that it can set a default suffix.
 */
#include "ui/window/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace selvano {

QString QtFileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtFileDialogs::SaveFileName(QWidget* parent, const QString& title,
                                    const QString& suggestedPath, const QString& filter) {
    // The dialog's own question before replacing a file stays on (QFileDialog's default).
    QFileDialog dialog(parent, title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix of suggestedPath, such as "png" from "shot.png", is added to a name typed without
    // one.
    dialog.setDefaultSuffix(QFileInfo(suggestedPath).suffix());
    // A cancelled dialog, or one with no selection, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace selvano
