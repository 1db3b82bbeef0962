// Text fields in tab-separated rows: a backslash, a tab and the line ends are written
// escaped, so that any text is one field of one row. The same escapes as PostgreSQL's COPY
// text format, which the server's import writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvano {

// Appends field to out, escaped.
void AppendTabField(std::string& out, std::string_view field);

// The text of an escaped field; nothing when an escape is cut short or unknown.
std::optional<std::string> UnescapedTabField(std::string_view escaped);

}  // namespace selvano
