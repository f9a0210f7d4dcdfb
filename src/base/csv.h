// Comma-separated values as RFC 4180 has them: fields quoted with '"' when they hold the
// separator, a quote or a line break, a doubled quote standing for one, records ending in CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace urna {

// The byte-order mark that makes a spreadsheet open a CSV file as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One record, its fields quoted where they need it, followed by CR LF. Spreadsheets set to
// Russian take ';' for the separator, as their decimal comma leaves no room for ','.
std::string csvRecord(const std::vector<std::string>& fields, char separator = ',');

struct CsvRecord {
    int line = 0;  // the line on which the record starts, from 1
    std::vector<std::string> fields;
};

// Splits text into records. Lines may end in CR LF or LF; empty lines are skipped. A quote that is
// never closed raises urna::Error naming its line.
std::vector<CsvRecord> parseCsv(std::string_view text, char separator = ',');

// A spreadsheet's CSV file as UTF-8 text: past a byte-order mark, or read as windows-1251 when it
// is not valid UTF-8 (what a spreadsheet set to Russian saves as plain "CSV"), with the separator
// its first line with text uses (";" when it has no "," but a ";").
struct SpreadsheetText {
    std::string text;
    bool readAsCp1251 = false;
    char separator = ',';
};
SpreadsheetText decodeSpreadsheetCsv(std::string_view bytes);

// A spreadsheet's CSV file decoded as above and split into records; when it cannot be split,
// `error` holds why (the line of a quote never closed) and there are no records.
struct SpreadsheetRecords {
    std::vector<CsvRecord> records;
    bool readAsCp1251 = false;
    std::string error;
};
SpreadsheetRecords readSpreadsheetCsv(std::string_view bytes);

}  // namespace urna
