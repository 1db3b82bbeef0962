// Reading a beacon log that the operator names on the command line.
#pragma once

#include <QString>

namespace selvano {

struct BeaconLog {
    bool read = false;
    QString text;   // the file's text when it was read
    QString error;  // why it could not be read otherwise
};

// The text of the file at path, decoded as UTF-8 (a byte-order mark is dropped).
BeaconLog ReadBeaconLog(const QString& path);

}  // namespace selvano
