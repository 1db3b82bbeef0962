#pragma once

#include <cstdio>
#include <string_view>

#include "records/log_decoder.h"

namespace selvano::cli {

// Decodes every line of stream; name is what the output calls the input. Returns the
// error number when reading failed part-way (the frames before it are written), else 0.
int DecodeStream(std::FILE* stream, std::string_view name, LogDecoder& decoder);

}  // namespace selvano::cli
