// Feeds arbitrary bytes to the command line's reader and writers as a beacon log. The log
// streamed through the line reader in blocks of several sizes, and read in chunks of whole
// lines decoded each from the state a quick pass over the chunks before it tells (plain
// frame lines written from tables), must give exactly the CSV of the same text held in memory.
// Whatever the columns are, the CSV must be RFC 4180 with as many fields in every row as in the
// header, every JSON line must be one valid JSON object, and every table row must be as wide as the
// others and no wider than the header; each writes one record per frame.
#include <stdio.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_chunk_reader.h"
#include "cli/line_reader.h"
#include "decoder/utf8.h"
#include "records/csv_writer.h"
#include "records/json_writer.h"
#include "records/line_assembler.h"
#include "records/line_chunk.h"
#include "records/log_decoder.h"
#include "records/table_writer.h"
#include "records/text_to_csv.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr std::string_view kName = "pass \"1\", a.log";

// The text decoded from memory by writer, and the number of frames.
std::string Decoded(std::string_view text, selvano::FrameWriter& writer, std::uint64_t& frames) {
    selvano::OutputBuffer out;
    writer.Begin(out.Text());
    selvano::LogDecoder decoder(writer, out);
    selvano::LineAssembler lines;
    std::uint64_t lineNumber = 0;
    const auto decode = [&](std::string_view line) {
        decoder.DecodeLine(line, kName, ++lineNumber);
    };
    lines.Feed(text, decode);
    lines.Finish(decode);
    frames = decoder.FrameCount();
    return std::move(out.Text());
}

// The CSV of text streamed through the line reader in blocks of blockSize bytes.
std::string StreamedCsv(std::string& text, std::size_t blockSize) {
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(text.data(), text.size(), "rb"), &fclose);
    Require(stream != nullptr);
    selvano::OutputBuffer out;
    selvano::CsvWriter writer;
    writer.Begin(out.Text());
    selvano::LogDecoder decoder(writer, out);
    std::uint64_t lineNumber = 0;
    Require(selvano::cli::ReadLines(
                stream.get(),
                [&](std::string_view line) { decoder.DecodeLine(line, kName, ++lineNumber); },
                blockSize) == 0);
    return std::move(out.Text());
}

// The CSV of text read in chunks of chunkBytes and decoded chunk by chunk, each from the
// state that skipping the chunks before it gives.
std::string ChunkedCsv(std::string& text, std::size_t chunkBytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fmemopen(text.data(), text.size(), "rb"), &fclose);
    Require(stream != nullptr);
    std::string out;
    selvano::CsvWriter header;
    header.Begin(out);
    selvano::ChunkDecoder decoder(std::make_unique<selvano::CsvWriter>());
    selvano::cli::LineChunkReader reader(stream.get(), chunkBytes);
    selvano::RunState skipped;
    std::uint64_t lineNumber = 1;
    std::string buffer;
    for (std::string_view chunk; !(chunk = reader.Next(buffer)).empty();) {
        selvano::RunState decoded = skipped;
        decoder.Decode(chunk, kName, lineNumber, decoded, out);
        lineNumber += selvano::SkipWholeLines(chunk, skipped);
        Require(decoded.frames == skipped.frames);
        Require(std::memcmp(&decoded.thermistorOhms, &skipped.thermistorOhms, sizeof(double)) == 0);
    }
    Require(reader.Error() == 0);
    return out;
}

// The number of fields of each record of an RFC 4180 text whose records end in LF.
std::vector<std::size_t> CsvShape(std::string_view csv) {
    std::vector<std::size_t> records;
    std::size_t fields = 1;
    std::size_t i = 0;
    while (i < csv.size()) {
        if (csv[i] == '"') {  // a quoted field: any text, a quote doubled
            for (++i;; ++i) {
                Require(i < csv.size());
                if (csv[i] == '"') {
                    if (i + 1 < csv.size() && csv[i + 1] == '"') {
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
            }
        } else {
            while (i < csv.size() && csv[i] != ',' && csv[i] != '\n') {
                Require(csv[i] != '"' && csv[i] != '\r');
                ++i;
            }
        }
        Require(i < csv.size());  // the last record ends in LF too
        if (csv[i] == ',') {
            ++fields;
        } else {
            Require(csv[i] == '\n');
            records.push_back(fields);
            fields = 1;
        }
        ++i;
    }
    return records;
}

// The length of the well-formed UTF-8 character at the start of text (Unicode's table 3-7:
// the shortest form, no surrogates, nothing above U+10FFFF); aborts on anything else.
std::size_t Utf8Character(std::string_view text) {
    const auto byte = [&](std::size_t i) {
        Require(i < text.size());
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        Require((byte(i) & 0xC0) == 0x80);
        code = (code << 6) | (byte(i) & 0x3F);
    }
    constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    Require(lead >= 0xC0 && lead < 0xF8 && code >= kShortest[length] && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF));
    return length;
}

// A strict reader of one JSON value (RFC 8259), UTF-8 checked in strings.
class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }

    void Value() {
        Require(++depth_ < 64);
        Space();
        Require(!AtEnd());
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            Space();
            if (!Take('}')) {
                do {
                    Space();
                    String();
                    Space();
                    Require(Take(':'));
                    Value();
                    Space();
                } while (Take(','));
                Require(Take('}'));
            }
        } else if (c == '[') {
            ++at_;
            Space();
            if (!Take(']')) {
                do {
                    Value();
                    Space();
                } while (Take(','));
                Require(Take(']'));
            }
        } else if (c == '"') {
            String();
        } else if (!Word("null") && !Word("true") && !Word("false")) {
            Number();
        }
        --depth_;
    }

    bool Take(char c) {
        if (!AtEnd() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

  private:
    void Space() {
        while (!AtEnd() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool Digits() {
        const std::size_t from = at_;
        while (!AtEnd() && text_[at_] >= '0' && text_[at_] <= '9') {
            ++at_;
        }
        return at_ > from;
    }

    void Number() {
        Take('-');
        if (!Take('0')) {
            Require(!AtEnd() && text_[at_] >= '1' && text_[at_] <= '9');
            Digits();
        }
        if (Take('.')) {
            Require(Digits());
        }
        if (Take('e') || Take('E')) {
            if (!Take('+')) {
                Take('-');
            }
            Require(Digits());
        }
    }

    void String() {
        Require(Take('"'));
        for (;;) {
            Require(!AtEnd());
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return;
            }
            Require(c >= 0x20);
            if (c == '\\') {
                ++at_;
                Require(!AtEnd());
                if (Take('u')) {
                    for (int k = 0; k < 4; ++k, ++at_) {
                        Require(!AtEnd() && std::isxdigit(static_cast<unsigned char>(text_[at_])));
                    }
                } else {
                    Require(std::string_view("\"\\/bfnrt").find(text_[at_]) !=
                            std::string_view::npos);
                    ++at_;
                }
                continue;
            }
            at_ += Utf8Character(text_.substr(at_));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        Require(end != std::string_view::npos);  // every line ends in LF
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::size_t Width(std::string_view line) {
    std::size_t width = 0;
    selvano::ForEachCodePoint(line, [&](std::string_view) { ++width; });
    return width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    const selvano::CsvText inMemory = selvano::TextToCsv(text, kName);
    if (!text.empty()) {  // a stream over no bytes at all is not a stream fmemopen makes
        // Blocks of one byte, of a few, and one block for all of an input of
        // `make fuzz` (-max_len=8192).
        for (const std::size_t blockSize : {std::size_t{1}, 1 + size % 29, std::size_t{8192}}) {
            Require(StreamedCsv(text, blockSize) == inMemory.csv);
            Require(ChunkedCsv(text, blockSize) == inMemory.csv);
        }
    }

    const std::vector<std::size_t> shape = CsvShape(inMemory.csv);
    Require(shape.size() == inMemory.frames + 1);
    for (const std::size_t fields : shape) {
        Require(fields == shape.front());
    }

    std::uint64_t frames = 0;
    selvano::JsonWriter json;
    const std::string jsonLines = Decoded(text, json, frames);
    const std::vector<std::string_view> objects = Lines(jsonLines);
    Require(frames == inMemory.frames && objects.size() == frames);
    for (const std::string_view object : objects) {
        JsonReader reader(object);
        Require(!object.empty() && object.front() == '{');
        reader.Value();
        Require(reader.AtEnd());
    }

    for (const std::size_t inputs : {1, 2}) {
        selvano::TableWriter table(std::vector<std::string>(inputs, std::string(kName)));
        const std::string written = Decoded(text, table, frames);
        const std::vector<std::string_view> rows = Lines(written);
        Require(rows.size() == frames + 1);
        // Text leaves the recording columns at the end blank, and a row stops at its last
        // filled cell: every row of a text is as wide as the others, and no wider than the
        // header.
        for (const std::string_view row : rows) {
            Require(Width(row) == Width(rows.back()) || row == rows.front());
            Require(Width(row) <= Width(rows.front()));
        }
    }
    return 0;
}
