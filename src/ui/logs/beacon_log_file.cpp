/*
 * Reads the whole file into memory and decodes it as UTF-8, returning the file's own error text
 * when opening or reading fails.
 */
#include "ui/logs/beacon_log_file.h"

#include <QFile>
#include <QStringDecoder>

namespace selvano {

Expected<QString, QString> ReadBeaconLog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Unexpected(file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Unexpected(file.errorString());
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return QString(utf8(bytes));
}

}  // namespace selvano
