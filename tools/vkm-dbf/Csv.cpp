/*
 * Turns rows into CSV lines and CSV text back into rows. The parser goes through the bytes once:
 * characters gather in `field`, a comma moves it into `row`, and a line end moves the row into
 * `rows`. Inside quotes, commas and line breaks are plain data.
 */
#include "Csv.h"

namespace vkm::dbftool {
namespace {

bool NeedsQuotes(const std::string& field) {
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

std::string CsvLine(const CsvRow& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        if (!NeedsQuotes(fields[i])) {
            line += fields[i];
            continue;
        }
        line += '"';
        for (const char c : fields[i]) {
            // A quote is written twice: a"b becomes "a""b", which ParseCsv reads back as a"b.
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line + '\n';
}

std::optional<std::vector<CsvRow>> ParseCsv(std::string_view text, std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false;      // inside quotes
    bool rowStarted = false;  // the current line has content
    int line = 1;
    int quoteLine = 0;
    auto endRow = [&] {
        // An empty line adds no row, but a line holding just "" does, with one empty field,
        // because the opening quote sets `rowStarted`.
        if (rowStarted) {
            row.push_back(std::move(field));
            rows.push_back(std::move(row));
        }
        row.clear();
        field.clear();
        rowStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Line breaks inside quotes count too, so the error names the line of the file
                // where the open quote stands.
                if (c == '\n') ++line;
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            quoteLine = line;
            rowStarted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            rowStarted = true;
        } else if (c == '\n') {
            endRow();
            // A carriage return is dropped just before a line feed; elsewhere it stays in the
            // field.
            ++line;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else {
            field += c;
            rowStarted = true;
        }
    }
    if (quoted) {
        error = "line " + std::to_string(quoteLine) + ": quoted field not closed";
        return std::nullopt;
    }
    // Ends a last line that has no line break; after a final line break it adds nothing.
    endRow();
    return rows;
}

}  // namespace vkm::dbftool
