// A kiosk folder in a fresh temporary directory: the path of a (never run) executable "urna" in it
// and its voters folder, removed again at the end of the test.
#pragma once

#include <string>

namespace urna::test {

class KioskDir {
public:
    explicit KioskDir(bool withVotersFolder = true);
    ~KioskDir();
    KioskDir(const KioskDir&) = delete;
    KioskDir& operator=(const KioskDir&) = delete;

    const std::string& folder() const { return m_folder; }  // ends in "/"
    const std::string& exePath() const { return m_exePath; }
    std::string path(const std::string& name) const { return m_folder + name; }

private:
    std::string m_folder;
    std::string m_exePath;
};

// Whole-file helpers for checking and preparing files byte for byte.
std::string readFileBytes(const std::string& path);  // empty when missing
bool fileExists(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
// Lists the names in a folder (no "." or ".."), sorted.
std::string listFolder(const std::string& folder);

}  // namespace urna::test
