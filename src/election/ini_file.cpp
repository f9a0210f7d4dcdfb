// Placeholder until the INI reader and writer land.
#include "election/ini_file.h"

#include "election/error.h"

namespace urna {
IniFile::IniFile(std::string path) : m_path(std::move(path)) {}
IniFile::~IniFile() = default;
// Copies def for whatever section and key are asked, so the result does not depend on the lifetime
// of the caller's view; find likewise reports no value.
std::string IniFile::ReadString(std::string_view, std::string_view, std::string_view def) {
    return std::string(def);
}
std::optional<std::string> IniFile::find(std::string_view, std::string_view) { return {}; }
void IniFile::WriteString(std::string_view, std::string_view, std::string_view) {}
void IniFile::release() {}
void IniFile::load() {}
}  // namespace urna
