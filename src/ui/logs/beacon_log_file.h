// Reading a beacon log that the operator names on the command line.
#pragma once

#include <QString>

#include "common/expected.h"

namespace selvano {

// The text of the file at path, decoded as UTF-8 (a byte-order mark is dropped), or why
// it could not be read.
Expected<QString, QString> ReadBeaconLog(const QString& path);

}  // namespace selvano
