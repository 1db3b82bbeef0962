/*
 * Reads the whole file into memory and decodes it as UTF-8. A failure to open or to read returns
 * read as false, with Qt's error text.
 */
#include "ui/beacon_log_file.h"

#include <QFile>
#include <QStringDecoder>

namespace selvano {

BeaconLog ReadBeaconLog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {.read = false, .text = {}, .error = file.errorString()};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {.read = false, .text = {}, .error = file.errorString()};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return {.read = true, .text = utf8(bytes), .error = {}};
}

}  // namespace selvano
