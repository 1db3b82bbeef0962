// The text of a column of a SQLite row, valid until the row is stepped past.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace selvano {

inline std::string_view SqliteText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr
               ? std::string_view()
               : std::string_view(
                     text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace selvano
