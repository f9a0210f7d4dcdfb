#pragma once

#include <optional>
#include <string>
#include <vector>

namespace urna::tool {

// Reads a spreadsheet file that a verb imports; nullopt, after saying so, when it cannot be read.
std::optional<std::string> readSpreadsheetFile(const char* verb, const std::string& file);

// Says that the file was read as windows-1251 and names each of its errors; false when there was
// any error, and then nothing may be stored.
bool spreadsheetFileIsSound(const char* verb, const std::string& file, bool readAsCp1251,
                            const std::vector<std::string>& errors);

// Writes an exported table to the file, or to standard output for "-", and tells where with
// `writtenTo` ("Списки кандидатов записаны в"). Throws when the file cannot be written.
void writeSpreadsheetFile(const std::string& file, const std::string& bytes, const char* writtenTo);

}  // namespace urna::tool
