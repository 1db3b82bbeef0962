#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace selvano::cli {

// What the user reads when standard output cannot be written (a full disk, a closed
// output); errorNumber is the system's reason, 0 when it gave none.
inline std::string CannotWriteOutput(int errorNumber) {
    return std::string("cannot write the output: ") +
           std::strerror(errorNumber != 0 ? errorNumber : EIO);
}

}  // namespace selvano::cli
