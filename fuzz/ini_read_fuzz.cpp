// Any bytes read as an INI file with any section and key.
//
// Input: byte 0 is the section's length, byte 1 the key's, byte 2 the default's in units of 16
// (its bytes are all "d", so that defaults beyond the 2047-character cut occur); then the
// section's bytes, the key's, and the rest is the file.
//
// Properties: no crash and no read outside a name (both are held in blocks of their exact size);
// a found value is at most 2047 characters, holds no line break or NUL and is a piece of the
// file; ReadString gives the found value or the default cut to 2047; names match without regard
// to the case of ASCII letters; a read changes no file and creates none.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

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

std::string swapAsciiCase(std::string_view text) {
    std::string swapped(text);
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return swapped;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    urna::fuzz::FuzzInput input(data, size);
    const size_t sectionLength = input.byte();
    const size_t keyLength = input.byte();
    const std::string def(size_t{input.byte()} * 16, 'd');
    const urna::fuzz::ExactCopy section(input.bytes(sectionLength));
    const urna::fuzz::ExactCopy key(input.bytes(keyLength));
    const std::string file(input.rest());
    urna::fuzz::writeScratch(file);

    const auto details = [&](const std::optional<std::string>& found) {
        return urna::fuzz::Details{{"section", quoted(section.view())},
                                   {"key", quoted(key.view())},
                                   {"file", quoted(file)},
                                   {"found", quotedRead(found)}};
    };

    IniFile ini(urna::fuzz::scratchPath());
    const std::optional<std::string> found = ini.find(section.view(), key.view());
    if (found) {
        if (found->size() > kMaxResultLength)
            fail("a found value is at most 2047 characters", details(found));
        if (found->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            fail("a found value holds no line break and no NUL", details(found));
        if (file.find(*found) == std::string::npos)
            fail("a found value is a piece of the file", details(found));
    }

    const std::string read = ini.ReadString(section.view(), key.view(), def);
    const std::string expected = found ? *found : def.substr(0, kMaxResultLength);
    if (read != expected)
        fail("ReadString gives the found value, else the default cut to 2047",
             {{"section", quoted(section.view())},
              {"key", quoted(key.view())},
              {"file", quoted(file)},
              {"found", quotedRead(found)},
              {"read", quoted(read)}});

    const std::string otherSection = swapAsciiCase(section.view());
    const std::string otherKey = swapAsciiCase(key.view());
    const std::optional<std::string> foundSwapped = ini.find(otherSection, otherKey);
    if (foundSwapped != found)
        fail("names match without regard to letter case",
             {{"section", quoted(section.view())},
              {"key", quoted(key.view())},
              {"file", quoted(file)},
              {"found", quotedRead(found)},
              {"found with swapped case", quotedRead(foundSwapped)}});

    // A fresh object reads the file anew and must agree with the first.
    IniFile again(urna::fuzz::scratchPath());
    if (again.find(section.view(), key.view()) != found)
        fail("two objects on the same file read the same", details(found));

    if (urna::fuzz::readScratch() != file)
        fail("a read changes no file", details(found));

    const std::string missing = urna::fuzz::scratchPath() + ".missing";
    IniFile absent(missing);
    if (absent.ReadString(section.view(), key.view(), def) != def.substr(0, kMaxResultLength) ||
        absent.find(section.view(), key.view()))
        fail("a missing file reads as the default", details(found));
    if (pathExists(missing))
        fail("a read creates no file", details(found));
    return 0;
}
