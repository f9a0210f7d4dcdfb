// Reading and writing a page's candidate file and tally file, in the order every page relies on:
// the left post's slots 1 to 10, then the right post's.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "election/catalogue.h"
#include "election/counts.h"

namespace urna {

// Reads the page's candidate names in the ballot and results pages' sections. Each slot's current
// name is the default of its read, so a missing file, section or key keeps that name. A file that
// is there but cannot be read raises "Cannot open file "%s". %s" before any name changes.
void readPageCandidates(std::string_view exePath, ElectionPage page, PageCandidates& names,
                        FileSystem& fileSystem = systemFileSystem());

// The names the candidate files hold in the ballot and results pages' sections. A file that
// cannot be read holds none (the election's state names it).
StoredLists readStoredLists(std::string_view exePath, FileSystem& fileSystem = systemFileSystem());

PageTallyReads readPageTallies(std::string_view exePath, ElectionPage page,
                               FileSystem& fileSystem = systemFileSystem());

// The writers below commit nothing when every key they write already reads back as the value
// written (blanks and quotes around a value are layout): a close with nothing new to store goes on
// in a kiosk folder that cannot be written. A missing key or file is something new.

// Writes all twenty counts, left post first, in one commit.
void writePageTallies(std::string_view exePath, ElectionPage page, const PageTallies& counts,
                      FileSystem& fileSystem = systemFileSystem());

// Writes the ten names of each post that has a list (nullptr: the post is left as the file has
// it), in the setup page's own sections, left post first, in one commit.
void writePageCandidates(std::string_view exePath, ElectionPage page,
                         const std::array<const CandidateList*, 2>& lists,
                         FileSystem& fileSystem = systemFileSystem());

// Stores new lists together with the page's counts, as one change: both files are prepared before
// either is replaced, so a refusal leaves both as they were. The counts go first, so that the new
// names never meet the counts of the old ones.
void writePageListsWithTallies(std::string_view exePath, ElectionPage page,
                               const std::array<const CandidateList*, 2>& lists,
                               const PageTallies& counts,
                               FileSystem& fileSystem = systemFileSystem());

// The same where the page's counts are not at hand (the lists come from outside the kiosk): the
// new lists' posts are zeroed in the tally file and every other key stays as the file has it.
void writePageListsZeroingTheirTallies(std::string_view exePath, ElectionPage page,
                                       const std::array<const CandidateList*, 2>& lists,
                                       FileSystem& fileSystem = systemFileSystem());

// Removes what commits killed by a crash or power cut left behind: the temporaries beside the six
// page files and the operator settings. Start-up calls it, so that no temporary outlives a crash
// even for a file that is not written again. It reads no voters folder: prepareVoterLookups
// removes what marker writes left there, once the first window is up.
void removeStaleTemporariesOfKiosk(std::string_view exePath,
                                   FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
