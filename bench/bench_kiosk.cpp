/*
 * Builds a uniquely named directory tree on construction and deletes it on destruction; writeFile
 * fills files for such folders and throws when the stream reports a failure.
 */
#include "bench_kiosk.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace urna::bench {

BenchKiosk::BenchKiosk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "urna-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so from here pattern holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern + "/";
    m_exePath = m_folder + "urna";
    std::filesystem::create_directory(m_folder + "voters");
}

BenchKiosk::~BenchKiosk() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace urna::bench
