// The marker path of any name, for any executable path.
//
// Input: byte 0 is the executable path's length; then its bytes, and the rest is the name.
//
// Properties: a name holding "/", "\", ":" or NUL has no marker path, any other name has one;
// a marker path is the voters folder, the name's file part and ".txt", where the file part holds
// no "/" and no NUL (the marker never leaves the voters folder) and is the very name (so two names
// never share a marker); the display path is formed for every name and equals the marker path
// where there is one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using urna::fuzz::fail;
using urna::fuzz::quoted;
using urna::fuzz::quotedRead;

constexpr std::string_view kExtension = ".txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    urna::fuzz::FuzzInput input(data, size);
    const size_t exeLength = input.byte();
    const urna::fuzz::ExactCopy exe(input.bytes(exeLength));
    const urna::fuzz::ExactCopy name(input.rest());

    const std::string folder = urna::votersFolder(exe.view());
    const std::string display = urna::markerDisplayPath(exe.view(), name.view());
    const std::optional<std::string> path = urna::markerPath(exe.view(), name.view());
    const auto details = [&] {
        return urna::fuzz::Details{{"executable", quoted(exe.view())},
                                   {"name", quoted(name.view())},
                                   {"voters folder", quoted(folder)},
                                   {"marker path", quotedRead(path)},
                                   {"display path", quoted(display)}};
    };

    const bool refused =
        name.view().find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
    if (path.has_value() == refused)
        fail("exactly the names holding /, \\, : or NUL have no marker path", details());
    if (!display.starts_with(folder) || !display.ends_with(kExtension))
        fail("the display path is the voters folder, the name and .txt", details());
    if (!path)
        return 0;
    if (*path != display)
        fail("the display path is the marker path", details());

    const std::string_view filePart = std::string_view(*path).substr(
        folder.size(), path->size() - folder.size() - kExtension.size());
    if (filePart.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        fail("the marker's file part holds no / and no NUL", details());
    if (filePart != name.view())
        fail("the marker's file part is the name", details());
    return 0;
}
