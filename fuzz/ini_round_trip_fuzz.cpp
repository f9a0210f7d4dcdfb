// Any INI file, one WriteString and a commit, then reading with a fresh object.
//
// Input: byte 0 is the section's length, byte 1 the key's, bytes 2 and 3 the value's (low byte
// first); then the section's bytes, the key's, the value's, and the rest is the file.
//
// The object takes a name as the profile functions take a C string with blanks around it: up to
// its first NUL, without surrounding blanks (" ", tab, vertical tab, form feed). Below, a name is
// meant in that form. Properties:
// - WriteString refuses (urna::Error, nothing stored) exactly when the value holds CR, LF or NUL
//   or a name holds CR or LF.
// - The committed file's lines are the old ones with one line replaced, or one line inserted, or
//   a header and a key line added: no other line changes.
// - Every section and key of the file (any header's name and the empty section, any line's text
//   before "=") other than the written pair reads the same as before.
// - The written pair reads back as the value, cut to 2047 characters, both from the writing
//   object and from a fresh one, when the key holds no "=" and does not start with "[" (either
//   would make the key line read as another key, or as a header), and the value has no blank at
//   either end and is not wrapped in a matching pair of double or single quotes (reads remove
//   both). Any section name qualifies: a header is named by the text up to its last "]". A key
//   starting with ";" qualifies too: this program gives comments no rule of their own.
// - The commit leaves no temporary file beside the file.
#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/ini_file.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "scratch_file.h"

namespace {

using urna::IniFile;
using urna::fuzz::fail;
using urna::fuzz::quoted;
using urna::fuzz::quotedRead;

constexpr size_t kMaxResultLength = 2047;
// Enough names to cover a seed file; the fuzzer's files rarely have more that matter.
constexpr size_t kMaxNamesChecked = 10;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view asCalled(std::string_view name) {
    return trimBlanks(name.substr(0, name.find('\0')));
}

bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool wrappedInQuotes(std::string_view value) {
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == '"' || value.front() == '\'');
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// The line contents of a file: CR, LF and CR LF end a line; a last line may lack its end.
std::vector<std::string_view> linesOf(std::string_view file) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < file.size()) {
        const size_t end = std::min(file.find_first_of("\r\n", at), file.size());
        lines.push_back(file.substr(at, end - at));
        at = end + 1;
        if (end < file.size() && file[end] == '\r' && at < file.size() && file[at] == '\n')
            ++at;
    }
    return lines;
}

void addName(std::vector<std::string>& names, std::string_view name) {
    if (names.size() >= kMaxNamesChecked)
        return;
    for (const std::string& known : names) {
        if (sameName(known, name))
            return;
    }
    names.emplace_back(name);
}

struct Names {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

// The names worth reading in a file: a loose reading is enough, a name that is not there just
// reads as missing before and after.
Names namesIn(std::string_view file, std::string_view section, std::string_view key) {
    Names names;
    addName(names.sections, "");
    addName(names.sections, section);
    addName(names.keys, key);
    for (const std::string_view line : linesOf(file)) {
        const std::string_view content = line.substr(0, line.find('\0'));
        const std::string_view trimmed = trimBlanks(content);
        const size_t close = trimmed.rfind(']');
        if (!trimmed.empty() && trimmed.front() == '[' && close != std::string_view::npos)
            addName(names.sections, trimBlanks(trimmed.substr(1, close - 1)));
        addName(names.keys, trimBlanks(content.substr(0, content.find('='))));
    }
    return names;
}

struct Reading {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

std::vector<Reading> readAll(const Names& names) {
    IniFile ini(urna::fuzz::scratchPath());
    std::vector<Reading> readings;
    for (const std::string& section : names.sections) {
        for (const std::string& key : names.keys)
            readings.push_back({section, key, ini.find(section, key)});
    }
    return readings;
}

// The files beside the scratch file, which should be none.
std::vector<std::string> strayFiles() {
    std::vector<std::string> stray;
    const std::string& path = urna::fuzz::scratchPath();
    const std::string folder = path.substr(0, path.rfind('/'));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return stray;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "file.ini")
            stray.push_back(name);
    }
    ::closedir(dir);
    return stray;
}

// True when after is before with one line replaced, or one or two lines inserted in one place.
bool changesOneSpot(const std::vector<std::string_view>& before,
                    const std::vector<std::string_view>& after) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const size_t removed = before.size() - prefix - suffix;
    const size_t added = after.size() - prefix - suffix;
    return (removed == 0 && added <= 2) || (removed == 1 && added == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    urna::fuzz::FuzzInput input(data, size);
    const size_t sectionLength = input.byte();
    const size_t keyLength = input.byte();
    const size_t valueLength = input.length16();
    const std::string section(input.bytes(sectionLength));
    const std::string key(input.bytes(keyLength));
    const std::string value(input.bytes(valueLength));
    const std::string file(input.rest());
    urna::fuzz::writeScratch(file);

    const std::string_view sectionName = asCalled(section);
    const std::string_view keyName = asCalled(key);
    const Names names = namesIn(file, sectionName, keyName);
    const std::vector<Reading> before = readAll(names);

    const auto details = [&](const std::string& committed) {
        return urna::fuzz::Details{{"section", quoted(section)},
                                   {"key", quoted(key)},
                                   {"value", quoted(value)},
                                   {"file before", quoted(file)},
                                   {"file after", quoted(committed)}};
    };

    const bool refusalExpected =
        holdsLineBreakOrNul(value) || holdsLineBreak(sectionName) || holdsLineBreak(keyName);
    IniFile writer(urna::fuzz::scratchPath());
    bool refused = false;
    try {
        writer.WriteString(section, key, value);
        writer.release();
    } catch (const urna::Error&) {
        refused = true;
    }
    const std::string committed = urna::fuzz::readScratch();
    if (refused != refusalExpected)
        fail(refusalExpected ? "a value with CR, LF or NUL, or a name with CR or LF, is refused"
                             : "any other write is stored",
             details(committed));
    if (refused) {
        if (committed != file)
            fail("a refused write changes nothing", details(committed));
        return 0;
    }
    if (!strayFiles().empty())
        fail("a commit leaves no temporary file", details(committed));
    if (!changesOneSpot(linesOf(file), linesOf(committed)))
        fail("a write changes one line or adds one key line (and its header)", details(committed));

    const bool keyReadsAsWritten =
        keyName.find('=') == std::string_view::npos && !keyName.starts_with('[');
    const bool valueReadsAsWritten =
        value.empty() ||
        !(isBlank(value.front()) || isBlank(value.back()) || wrappedInQuotes(value));
    if (!keyReadsAsWritten)
        return 0;

    const std::vector<Reading> after = readAll(names);
    for (size_t i = 0; i < before.size(); ++i) {
        if (sameName(before[i].section, sectionName) && sameName(before[i].key, keyName))
            continue;
        if (after[i].value != before[i].value) {
            urna::fuzz::Details broken = details(committed);
            broken.push_back(
                {"pair read", quoted(before[i].section) + " " + quoted(before[i].key)});
            broken.push_back({"read before", quotedRead(before[i].value)});
            broken.push_back({"read after", quotedRead(after[i].value)});
            fail("every other section and key reads as before", broken);
        }
    }

    if (!valueReadsAsWritten)
        return 0;
    const std::string expected = value.substr(0, kMaxResultLength);
    const std::optional<std::string> own = writer.find(section, key);
    const std::optional<std::string> fresh = IniFile(urna::fuzz::scratchPath()).find(section, key);
    if (own != expected || fresh != expected) {
        urna::fuzz::Details broken = details(committed);
        broken.push_back({"read by the writer", quotedRead(own)});
        broken.push_back({"read by a fresh object", quotedRead(fresh)});
        fail("the written pair reads back as the value", broken);
    }
    return 0;
}
