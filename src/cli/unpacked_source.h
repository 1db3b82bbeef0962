// The text of a log compressed with gzip or xz, unpacked as it is read: a decoder
// program's old logs are often kept compressed by logrotate.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/byte_source.h"
#include "cli/opened_input.h"

namespace selvano::cli {

// Whether this build unpacks inputs of the kind (gzip needs zlib, xz liblzma).
bool CanUnpack(InputKind kind);

// The unpacked bytes of packed, an input of the kind (Gzip or Xz; several members one
// after another are read as one text, as gzip and xz read them). Damaged or cut-short
// data fails the read, with the reason in words; nullptr when this build cannot unpack it.
std::unique_ptr<ByteSource> Unpacked(InputKind kind, ByteSource& packed);

// Says that the input called name, whose first bytes are head, is compressed in a way
// this build does not unpack, and how to unpack it.
std::string CompressedNote(std::string_view name, std::string_view head);

}  // namespace selvano::cli
