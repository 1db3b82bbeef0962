/*
 * Parses a JSON text into a JsonValue tree with a recursive descent over one string_view and a
 * single cursor, and looks up members of the objects it yields. ParseJson builds a JsonParser for
 * one use. Document parses one value and then demands that only whitespace follows. Strings are
 * unescaped into UTF-8, numbers keep the text as written, and nesting past kDeepestNesting fails
 * the parse instead of recursing further.
 */
#include "archive/json_values.h"

#include <cstdint>

namespace selvano {

namespace {

// The root is at depth 0. A value more than 64 levels below it makes Value fail, and with it the
// whole document.
constexpr int kDeepestNesting = 64;

class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> Document() {
        JsonValue value;
        if (!Value(value, 0)) {
            return std::nullopt;
        }
        SkipSpace();
        // Anything but whitespace after the value fails the parse: [1] x gives nothing.
        if (at_ != text_.size()) {
            return std::nullopt;
        }
        return value;
    }

  private:
    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // Skips whitespace before the character. Word does not, so a literal must start exactly at the
    // cursor.
    bool Take(char c) {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // On a mismatch the cursor stays put, so Value can try true, then false, then null at the same
    // place.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // Encodes one code point as one to four UTF-8 bytes: 0xE9 gives C3 A9, since 0xE9 >> 6 is 3
    // and 0xE9 & 0x3F is 0x29.
    static void AppendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Reads exactly four hex digits of either case, moving the cursor past each one it reads: 00e9
    // gives 0xE9. Fewer than four characters left, or a non-hex character, gives nothing.
    std::optional<std::uint32_t> Hex4() {
        if (at_ + 4 > text_.size()) {
            return std::nullopt;
        }
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return code;
    }

    bool String(std::string& out) {
        if (!Take('"')) {
            return false;
        }
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            // JSON requires raw control characters below 0x20 to be escaped, so one inside the
            // quotes fails the string.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) {
                return false;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    auto code = Hex4();
                    if (!code) {
                        return false;
                    }
                    if (*code >= 0xD800 && *code < 0xDC00 && Word("\\u")) {
                        const auto low = Hex4();
                        // The second escape must be a low surrogate, 0xDC00 to 0xDFFF, or the
                        // whole string fails.
                        if (!low || *low < 0xDC00 || *low >= 0xE000) {
                            return false;
                        }
                        *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    AppendUtf8(out, *code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    // Takes the longest run of sign, point, exponent and digit characters as the number's text, as
    // written. An empty run means no value starts here, which fails the parse.
    bool Number(std::string& out) {
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               (std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos)) {
            ++at_;
        }
        out = text_.substr(start, at_ - start);
        return !out.empty();
    }

    bool Value(JsonValue& value, int depth) {
        if (depth > kDeepestNesting) {
            return false;
        }
        SkipSpace();
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            value.kind = JsonValue::Kind::Object;
            // An empty object returns here. Otherwise members follow, each a string key, a colon
            // and a value, separated by commas, so a trailing comma fails at the next String.
            if (Take('}')) {
                return true;
            }
            do {
                std::string key;
                JsonValue member;
                if (!String(key) || !Take(':') || !Value(member, depth + 1)) {
                    return false;
                }
                // Members keep their written order and their duplicates.
                value.members.emplace_back(std::move(key), std::move(member));
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++at_;
            value.kind = JsonValue::Kind::Array;
            if (Take(']')) {
                return true;
            }
            do {
                JsonValue item;
                if (!Value(item, depth + 1)) {
                    return false;
                }
                value.items.push_back(std::move(item));
            } while (Take(','));
            return Take(']');
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text);
        }
        if (Word("true") || Word("false")) {
            value.kind = JsonValue::Kind::Bool;
            // Of the two literals, only true ends in ue; false ends in se.
            value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return true;
        }
        if (Word("null")) {
            return true;
        }
        // Whatever else starts here is tried as a number.
        value.kind = JsonValue::Kind::Number;
        return Number(value.text);
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// A linear search in written order, so the first of equal keys wins. A non-object has no members
// and gives nullptr.
const JsonValue* JsonValue::Member(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// A number member gives its text as written, so {"frame": 12} gives 12. A bool, null, array or
// object member gives nothing.
std::optional<std::string> JsonValue::TextOf(std::string_view key) const {
    const JsonValue* value = Member(key);
    if (value == nullptr || (value->kind != Kind::String && value->kind != Kind::Number)) {
        return std::nullopt;
    }
    return value->text;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
    return JsonParser(text).Document();
}

}  // namespace selvano
