/*
 * Writes CSV records and reads them back from text or from a spreadsheet's raw bytes. Reading runs
 * in two steps: the bytes are first brought to UTF-8 and the separator is guessed, then parseCsv
 * walks the text once, byte by byte, as a small state machine. readSpreadsheetCsv joins the steps
 * and turns a parse error into a message in its result.
 */
#include "base/csv.h"

#include <unicode/utf8.h>

#include "base/codec.h"
#include "base/error.h"

namespace urna {
namespace {

bool isValidUtf8(std::string_view bytes) {
    const auto* text = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t at = 0; at < length;) {
        UChar32 ch;
        // U8_NEXT moves `at` past the sequence it reads and sets ch negative when that is
        // ill-formed.
        U8_NEXT(text, at, length, ch);
        if (ch < 0)
            return false;
    }
    return true;
}

// The header's line, past the empty rows a spreadsheet may write before it.
std::string_view firstLineWithText(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A row of bare separators such as ";;;" counts as empty; the last line is returned even
        // when blank.
        if (line.find_first_not_of(",; \t\r") != line.npos || end == text.npos)
            return line;
        text.remove_prefix(end + 1);
    }
    return text;
}

}  // namespace

std::string csvRecord(const std::vector<std::string>& fields, char separator) {
    // The NUL only ends the C string that find_first_of takes; it is not searched for.
    const char needsQuotes[] = {separator, '"', '\r', '\n', '\0'};
    std::string record;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += separator;
        const std::string& field = fields[i];
        if (field.find_first_of(needsQuotes) == std::string::npos) {
            record += field;
            continue;
        }
        record += '"';
        for (const char c : field) {
            // Quotes inside are doubled: a"b is written as "a""b".
            if (c == '"')
                record += '"';
            record += c;
        }
        record += '"';
    }
    return record + "\r\n";
}

std::vector<CsvRecord> parseCsv(std::string_view text, char separator) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;        // inside a quoted field
    bool fieldStarted = false;  // the record has a field under way (so a line is not empty)
    int line = 1;
    int quoteLine = 0;
    auto endRecord = [&] {
        if (fieldStarted || !record.fields.empty()) {
            // Separators store only the fields before them, so the last one is added here: "a,"
            // gives "a" and an empty field.
            record.fields.push_back(std::move(field));
            records.push_back(std::move(record));
        }
        record = CsvRecord{};
        field.clear();
        fieldStarted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Must be tested before the closing quote, or a doubled quote would end the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Breaks inside quotes count too, so that later records keep their true line
                // numbers.
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (!fieldStarted && record.fields.empty())
            record.line = line;
        // A quote opens a quoted field only while the field is empty; in a"b it is kept as plain
        // text.
        if (c == '"' && field.empty()) {
            quoted = true;
            quoteLine = line;
            fieldStarted = true;
        } else if (c == separator) {
            record.fields.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r')
                ++i;
            endRecord();
            ++line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw Error("строка " + std::to_string(quoteLine) + ": кавычка не закрыта");
    // Stores a last record that has no line end; after a final line break it adds nothing.
    endRecord();
    return records;
}

SpreadsheetText decodeSpreadsheetCsv(std::string_view bytes) {
    SpreadsheetText decoded;
    if (bytes.starts_with(kUtf8Bom)) {
        decoded.text = bytes.substr(kUtf8Bom.size());
    } else if (!isValidUtf8(bytes)) {
        decoded.text = cp1251ToUtf8(bytes);
        decoded.readAsCp1251 = true;
    } else {
        decoded.text = bytes;
    }
    const std::string_view firstLine = firstLineWithText(decoded.text);
    // A comma anywhere in that line wins, so "a;b,c" keeps the default ','.
    if (firstLine.find(',') == firstLine.npos && firstLine.find(';') != firstLine.npos)
        decoded.separator = ';';
    return decoded;
}

SpreadsheetRecords readSpreadsheetCsv(std::string_view bytes) {
    const SpreadsheetText decoded = decodeSpreadsheetCsv(bytes);
    SpreadsheetRecords read;
    // Set before parsing, so it is reported even when the split fails.
    read.readAsCp1251 = decoded.readAsCp1251;
    try {
        read.records = parseCsv(decoded.text, decoded.separator);
    } catch (const Error& error) {
        read.error = error.message();
    }
    return read;
}

}  // namespace urna
