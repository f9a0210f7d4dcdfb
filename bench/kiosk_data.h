// A kiosk folder filled as a school's election leaves it by the afternoon: the three candidate
// files and the three tally files, and a voters folder with one marker per voter so far.
#pragma once

#include <string>

#include "election/catalogue.h"

namespace urna::bench {

// How many candidates stand for the post; the rest of its ten slots are empty ("#").
int candidateCount(PostId post);
// The name in slot (1-based) of the post, windows-1251.
std::string candidateName(PostId post, int slot);

// Writes the six data files: every post's list as the setup pages store it and tallies in the
// hundreds.
void writeElectionFiles(const std::string& exePath);

// A voter's name (UTF-8), distinct for every index.
std::string voterName(int index);

// A kiosk folder with the six data files and the markers of voterName(0) to
// voterName(markerCount - 1). Large voters folders take a while to fill, so each is made once and
// kept for later runs in the benchmarks' cache folder: URNA_BENCH_CACHE, else urna-bench in
// XDG_CACHE_HOME or ~/.cache. The data files are written afresh for every run. A benchmark that
// adds markers removes them again.
class ElectionKiosk {
public:
    explicit ElectionKiosk(int markerCount);
    const std::string& folder() const { return m_folder; }  // ends in "/"
    const std::string& exePath() const { return m_exePath; }
    int markerCount() const { return m_markerCount; }

private:
    std::string m_folder;
    std::string m_exePath;
    int m_markerCount;
};

// The same folder, made on the first call for each count and shared by the whole process.
const ElectionKiosk& electionKiosk(int markerCount);

}  // namespace urna::bench
