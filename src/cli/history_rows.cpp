/*
 * Writes history rows as CSV, JSON lines or an aligned table behind one HistoryRows interface,
 * which MakeHistoryRows chooses. Callers give the columns once in Begin, then the cells of each
 * Row, then call End. Cell i belongs to column i, and an empty optional is a missing value. CSV
 * and JSON write each row at once and let the buffer flush. The table keeps every row with its
 * header and writes them in End, once the widths are known. Number gives the value's text: exact
 * for CSV and JSON, and for the table the channel's text or two decimals.
 */
#include "cli/history_rows.h"

#include <algorithm>

#include "decoder/value_text.h"
#include "records/csv_writer.h"
#include "records/exact_number.h"
#include "records/json_writer.h"

namespace selvano::cli {

namespace {

class CsvRows : public HistoryRows {
  public:
    explicit CsvRows(OutputBuffer& out) : out_(out) {}
    void Begin(std::vector<HistoryColumn> columns) override {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            out_.Text() += i == 0 ? "" : ",";
            out_.Text() += columns[i].key;
        }
        out_.Text() += '\n';
    }
    void Row(const std::vector<std::optional<std::string>>& cells) override {
        std::string& text = out_.Text();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            if (cells[i]) {
                AppendCsvField(text, *cells[i]);
            }
        }
        text += '\n';
        out_.MaybeFlush();
    }
    void End() override {}
    std::string Number(int, double value) const override { return ExactNumber(value); }

  private:
    OutputBuffer& out_;
};

class JsonRows : public HistoryRows {
  public:
    explicit JsonRows(OutputBuffer& out) : out_(out) {}
    void Begin(std::vector<HistoryColumn> columns) override { columns_ = std::move(columns); }
    void Row(const std::vector<std::optional<std::string>>& cells) override {
        std::string& text = out_.Text();
        text += '{';
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            AppendJsonString(text, columns_[i].key);
            text += ':';
            // A missing cell becomes null; cells of number columns are written bare, and all
            // others as JSON strings.
            if (!cells[i]) {
                text += "null";
            } else if (columns_[i].number) {
                text += *cells[i];
            } else {
                AppendJsonString(text, *cells[i]);
            }
        }
        text += "}\n";
        out_.MaybeFlush();
    }
    void End() override {}
    std::string Number(int, double value) const override { return ExactNumber(value); }

  private:
    OutputBuffer& out_;
    std::vector<HistoryColumn> columns_;
};

// A table is aligned over all its rows, so it is written at the end.
class TableRows : public HistoryRows {
  public:
    explicit TableRows(OutputBuffer& out) : out_(out) {}
    void Begin(std::vector<HistoryColumn> columns) override {
        columns_ = std::move(columns);
        std::vector<std::optional<std::string>> header;
        for (const HistoryColumn& column : columns_) {
            header.emplace_back(column.key);
        }
        rows_.push_back(std::move(header));
    }
    void Row(const std::vector<std::optional<std::string>>& cells) override {
        rows_.push_back(cells);
    }
    void End() override {
        std::vector<std::size_t> widths(columns_.size(), 0);
        for (const auto& row : rows_) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // Each column is as wide as its longest cell, header included; a missing cell
                // counts as 0.
                widths[i] = std::max(widths[i], row[i] ? row[i]->size() : 0);
            }
        }
        std::string& text = out_.Text();
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::string cell = row[i].value_or("");
                // The width never falls below the cell's size, since the widths were taken from
                // these same rows.
                const std::string pad(widths[i] - cell.size(), ' ');
                line += i == 0 ? "" : "  ";
                // Numbers are aligned right and text left: at width 5, "42" becomes "   42" and
                // "ab" becomes "ab   ".
                line += columns_[i].number ? pad + cell : cell + pad;
            }
            // The padding of a left-aligned last column is cut; a line of only spaces becomes
            // empty, since npos + 1 is 0.
            line.erase(line.find_last_not_of(' ') + 1);
            text += line;
            text += '\n';
            out_.MaybeFlush();
        }
    }
    std::string Number(int channel, double value) const override {
        // A negative channel is not a channel; such values, and those ChannelText gives no text
        // for, fall back to two decimals.
        if (channel >= 0) {
            if (auto shown = ChannelText(channel, value, ".")) {
                return *shown;
            }
        }
        return TwoDecimals(value, ".");
    }

  private:
    OutputBuffer& out_;
    std::vector<HistoryColumn> columns_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
};

}  // namespace

std::unique_ptr<HistoryRows> MakeHistoryRows(OutputFormat format, OutputBuffer& out) {
    switch (format) {
        case OutputFormat::Json:
            return std::make_unique<JsonRows>(out);
        case OutputFormat::Table:
            return std::make_unique<TableRows>(out);
        case OutputFormat::Csv:
            break;
    }
    return std::make_unique<CsvRows>(out);
}

}  // namespace selvano::cli
