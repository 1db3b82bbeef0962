// Writing a file under a name nobody uses yet, so that nothing already on disk is lost.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace selvano {

struct NewFileNotWritten {
    bool nameTaken = false;  // something stands at the name already: a file, a folder or a link
    std::string reason;      // why not, in words for the operator (the system's own)
};

// The file written, or why not.
using NewFileResult = Expected<void, NewFileNotWritten>;

// Why a file was not written, from the system's error number; EEXIST is a name taken.
Unexpected<NewFileNotWritten> NewFileFailure(int error);

// Writes bytes to a new temporary file beside path, checking every write, and syncs and
// closes it; only then is the file given the name path, which must not exist. An existing
// entry at path (a dangling link included) is never written through nor replaced, and on
// any failure the temporary file is removed, so path either holds all of bytes or is left
// as it was.
NewFileResult WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace selvano
