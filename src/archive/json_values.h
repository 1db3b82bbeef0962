// A small JSON reader for imported exports: the document as a tree of values. Nesting is
// limited, so a hostile file cannot exhaust the stack.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvano {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    std::string text;  // a string's text, or a number as written
    bool boolean = false;
    std::vector<JsonValue> items;                            // an array's
    std::vector<std::pair<std::string, JsonValue>> members;  // an object's

    // The member called key of an object; nothing when absent or not an object.
    const JsonValue* Member(std::string_view key) const;
    // The text of a string member, or of a number member as written.
    std::optional<std::string> TextOf(std::string_view key) const;
};

// The value of a whole JSON text, or nothing when it is not valid JSON.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace selvano
