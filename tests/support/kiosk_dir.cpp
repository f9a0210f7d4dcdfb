/*
 * Makes a uniquely named temporary folder for a test, removes it with all its contents on
 * destruction, and offers small helpers that read, write and list files there without the code
 * under test.
 */
#include "support/kiosk_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace urna::test {

KioskDir::KioskDir(bool withVotersFolder) {
    // mkdtemp writes the chosen name over the six X's, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "urna-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern + "/";
    m_exePath = m_folder + "urna";
    if (withVotersFolder)
        std::filesystem::create_directory(m_folder + "voters");
}

KioskDir::~KioskDir() {
    // The calls below report through this instead of throwing, as an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    // Tests make files and folders read-only; give the bits back so the folder can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    // The loop visits what is inside the folder, not the folder itself.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_folder, ignored);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool fileExists(const std::string& path) {
    // stat follows links: a folder counts as existing, a link to nothing does not.
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator gives names in no fixed order; sorted, "b" and "a" always come out as "a b".
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

}  // namespace urna::test
