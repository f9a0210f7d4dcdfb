/*
 * Reads and writes whole spreadsheet files as bytes and reports the problems of a parsed one.
 * Failed reads and unsound contents are printed and returned to the caller, while a failed
 * replacement is thrown.
 */
#include "spreadsheet_file.h"

#include <cstdio>
#include "base/atomic_file.h"
#include "base/error.h"
#include "command_line.h"

namespace urna::tool {

std::optional<std::string> readSpreadsheetFile(const char* verb, const std::string& file) {
    std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes)
        fail(verb, "не удалось прочитать " + file);
    return bytes;
}

bool spreadsheetFileIsSound(const char* verb, const std::string& file, bool readAsCp1251,
                            const std::vector<std::string>& errors) {
    // The encoding notice is no error by itself: without entries in errors the file still counts
    // as sound.
    if (readAsCp1251) {
        std::fprintf(stderr, "urna-operator %s: %s не в UTF-8: прочитан в кодировке windows-1251\n",
                     verb, file.c_str());
    }
    if (errors.empty())
        return true;
    for (const std::string& error : errors)
        fail(verb, file + ", " + error);
    fail(verb, "ничего не записано");
    return false;
}

void writeSpreadsheetFile(const std::string& file, const std::string& bytes,
                          const char* writtenTo) {
    // "-" sends the bytes to standard output, with no closing message.
    if (file == "-") {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return;
    }
    if (!replaceFileAtomically(file, bytes))
        throw unableToWriteError(file);
    std::fprintf(stderr, "%s %s\n", writtenTo, file.c_str());
}

}  // namespace urna::tool
