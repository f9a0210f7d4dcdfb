// A kiosk folder filled as a school's election leaves it by the afternoon: the three candidate
// files and the three tally files, and a voters folder with one marker per voter so far.
#pragma once

#include <string>

#include "election/catalogue.h"
#include "support/kiosk_dir.h"

namespace urna::bench {

// How many candidates stand for the post; the rest of its ten slots are empty ("#").
int candidateCount(PostId post);
// The name in slot (1-based) of the post, windows-1251.
std::string candidateName(PostId post, int slot);

// Writes the six data files: every post's list as the setup pages store it and tallies in the
// hundreds.
void writeElectionFiles(const std::string& exePath);

// A voter's name, windows-1251, distinct for every index.
std::string voterName(int index);
// The markers of voterName(first) ... voterName(first + count - 1), written without syncing.
void writeMarkers(const std::string& exePath, int first, int count);

// A kiosk folder with the six data files and markerCount markers.
class ElectionKiosk : public test::KioskDir {
public:
    explicit ElectionKiosk(int markerCount);
    int markerCount() const { return m_markerCount; }

private:
    int m_markerCount;
};

}  // namespace urna::bench
