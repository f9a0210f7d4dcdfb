// A kiosk folder for benchmarks: a temporary directory with the path of a (never run) executable
// and its voters folder, removed again when the object goes.
#pragma once

#include <string>

namespace urna::bench {

class BenchKiosk {
public:
    BenchKiosk();
    ~BenchKiosk();
    BenchKiosk(const BenchKiosk&) = delete;
    BenchKiosk& operator=(const BenchKiosk&) = delete;

    const std::string& folder() const { return m_folder; }  // ends in "/"
    const std::string& exePath() const { return m_exePath; }
    std::string path(const std::string& name) const { return m_folder + name; }

private:
    std::string m_folder;
    std::string m_exePath;
};

// Writes a whole file without syncing it (preparing data, not measuring).
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace urna::bench
