#include "base/csv.h"

#include "base/error.h"

namespace urna {

std::string csvRecord(const std::vector<std::string>& fields, char separator) {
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
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (!fieldStarted && record.fields.empty())
            record.line = line;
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
    endRecord();
    return records;
}

}  // namespace urna
