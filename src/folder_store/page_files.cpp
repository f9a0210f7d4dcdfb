/*
 * Moves candidate names and vote counts between ini files and fixed arrays, turning slot n of a
 * file into index n - 1 of an array. The writers go through putTallies and putCandidates, which
 * edit an IniFile in memory and report whether any key now reads differently; only then is that
 * file released to disk. Where names and counts change together, both files are handed to
 * releaseTogether in one call. The clean-up at the end opens no ini file and works from the paths
 * alone.
 */
#include "folder_store/page_files.h"

#include "base/atomic_file.h"
#include "base/conversions.h"
#include "base/error.h"
#include "base/ini_file.h"
#include "folder_store/paths.h"
#include "folder_store/polls_file.h"

namespace urna {

void readPageCandidates(std::string_view exePath, ElectionPage page, PageCandidates& names,
                        FileSystem& fileSystem) {
    IniFile file(candidateFilePath(exePath, page), fileSystem);
    // Opening comes before the first assignment; a failure raised from inside the loop could leave
    // names half replaced.
    file.openForReading();
    for (const Side side : kSides) {
        const PostInfo& post = postInfo(postAt(page, side));
        CandidateList& list = names[sideIndex(side)];
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            list[slot - 1] =
                file.ReadString(post.candidateSectionRead, slotKey(slot), list[slot - 1]);
        }
    }
}

StoredLists readStoredLists(std::string_view exePath, FileSystem& fileSystem) {
    StoredLists lists;
    for (const ElectionPage page : kPages) {
        // Unlike readPageCandidates, this makes no openForReading call and gives find no default,
        // so a missing key stays an empty optional. The result is indexed by post across the
        // pages, not by side within one page.
        IniFile file(candidateFilePath(exePath, page), fileSystem);
        for (const PostId post : postsOf(page)) {
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                lists[static_cast<size_t>(post)][slot - 1] =
                    file.find(postInfo(post).candidateSectionRead, slotKey(slot));
            }
        }
    }
    return lists;
}

PageTallyReads readPageTallies(std::string_view exePath, ElectionPage page,
                               FileSystem& fileSystem) {
    IniFile file(tallyFilePath(exePath, page), fileSystem);
    file.openForReading();
    PageTallyReads reads;
    for (const Side side : kSides) {
        const PostInfo& post = postInfo(postAt(page, side));
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            TallyRead& read = reads[sideIndex(side)][slot - 1];
            const auto text = file.find(post.tallySection, slotKey(slot));
            // A missing key leaves the entry as it was constructed; no count of 0 is made up for
            // it.
            if (!text)
                continue;
            // A stored 12 becomes Number with value 12, while abc becomes Invalid and keeps its
            // text, so the caller can tell a damaged count from a missing one.
            if (const auto value = tryStrToInt(*text)) {
                read.kind = TallyRead::Kind::Number;
                read.value = *value;
            } else {
                read.kind = TallyRead::Kind::Invalid;
                read.text = *text;
            }
        }
    }
    return reads;
}

namespace {

// Writes one value and says whether that changes what the key reads: the file then needs the
// write. A value that reads back as the file's own (the blanks and quotes the read drops aside)
// leaves the file as it is.
bool writeChangesRead(IniFile& file, std::string_view section, std::string_view key,
                      std::string_view value) {
    // The old reading has to be taken before WriteString replaces it. With 5 in the file, writing
    // 5 gives false and writing 6 gives true; an absent key has no reading before, so either value
    // gives true.
    const std::optional<std::string> before = file.find(section, key);
    file.WriteString(section, key, value);
    return file.find(section, key) != before;
}

// Each returns whether any of its writes changes what the file reads.
bool putTallies(IniFile& file, ElectionPage page, const PageTallies& counts) {
    bool changed = false;
    for (const Side side : kSides) {
        const PostInfo& post = postInfo(postAt(page, side));
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            // The |= runs its right side every time. A short-circuiting || would stop writing at
            // the first change: with slots 1 and 2 both new, slot 2 would never be written.
            changed |= writeChangesRead(file, post.tallySection, slotKey(slot),
                                        IntToStr(counts[sideIndex(side)][slot - 1]));
        }
    }
    return changed;
}

bool putCandidates(IniFile& file, ElectionPage page,
                   const std::array<const CandidateList*, 2>& lists) {
    bool changed = false;
    for (const Side side : kSides) {
        const CandidateList* list = lists[sideIndex(side)];
        if (list == nullptr)
            continue;
        const PostInfo& post = postInfo(postAt(page, side));
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            // A change is judged in candidateSectionWritten, the section being written, and not by
            // what readPageCandidates finds in candidateSectionRead.
            changed |= writeChangesRead(file, post.candidateSectionWritten, slotKey(slot),
                                        (*list)[slot - 1]);
        }
    }
    return changed;
}

}  // namespace

void writePageTallies(std::string_view exePath, ElectionPage page, const PageTallies& counts,
                      FileSystem& fileSystem) {
    IniFile file(tallyFilePath(exePath, page), fileSystem);
    // Until release the edits exist only in this IniFile object, so skipping it leaves the file on
    // disk alone.
    if (putTallies(file, page, counts))
        file.release();
}

void writePageCandidates(std::string_view exePath, ElectionPage page,
                         const std::array<const CandidateList*, 2>& lists, FileSystem& fileSystem) {
    IniFile file(candidateFilePath(exePath, page), fileSystem);
    if (putCandidates(file, page, lists))
        file.release();
}

void writePageListsWithTallies(std::string_view exePath, ElectionPage page,
                               const std::array<const CandidateList*, 2>& lists,
                               const PageTallies& counts, FileSystem& fileSystem) {
    IniFile tallies(tallyFilePath(exePath, page), fileSystem);
    const bool talliesChange = putTallies(tallies, page, counts);
    IniFile candidates(candidateFilePath(exePath, page), fileSystem);
    const bool namesChange = putCandidates(candidates, page, lists);
    // An unchanged file goes in as nullptr. The pointers refer to the two locals above, so both
    // must live until this call returns.
    IniFile::releaseTogether(
        {talliesChange ? &tallies : nullptr, namesChange ? &candidates : nullptr});
}

void writePageListsZeroingTheirTallies(std::string_view exePath, ElectionPage page,
                                       const std::array<const CandidateList*, 2>& lists,
                                       FileSystem& fileSystem) {
    IniFile tallies(tallyFilePath(exePath, page), fileSystem);
    bool talliesChange = false;
    for (const Side side : kSides) {
        if (lists[sideIndex(side)] == nullptr)
            continue;
        const PostInfo& post = postInfo(postAt(page, side));
        // The zeros are written even when the new names equal the stored ones: a count of 7 in
        // slot 3 becomes 0, while a post passed as nullptr keeps its 7.
        for (int slot = 1; slot <= kSlotCount; ++slot)
            talliesChange |=
                writeChangesRead(tallies, post.tallySection, slotKey(slot), IntToStr(0));
    }
    IniFile candidates(candidateFilePath(exePath, page), fileSystem);
    const bool namesChange = putCandidates(candidates, page, lists);
    IniFile::releaseTogether(
        {talliesChange ? &tallies : nullptr, namesChange ? &candidates : nullptr});
}

void removeStaleTemporariesOfKiosk(std::string_view exePath, FileSystem& fileSystem) {
    for (const ElectionPage page : kPages) {
        removeStaleTemporaries(candidateFilePath(exePath, page), fileSystem);
        removeStaleTemporaries(tallyFilePath(exePath, page), fileSystem);
    }
    removeStaleTemporaries(operatorSettingsPath(exePath), fileSystem);
    // urna-operator replaces the polls file without the lock: a temporary of a close under way
    // may go too, and that close then fails and says so.
    removeStaleTemporaries(pollsFilePath(exePath), fileSystem);
}

}  // namespace urna
