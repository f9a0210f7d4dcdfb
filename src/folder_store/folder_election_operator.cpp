// What urna-operator's verbs ask of the election in the kiosk folder.
#include <cstring>

#include "election/candidate_lists_csv.h"
#include "election/operator_wording.h"
#include "folder_store/election_archive.h"
#include "folder_store/folder_election.h"
#include "folder_store/folder_election_state.h"
#include "folder_store/folder_lists_csv.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"

namespace urna {
namespace {

// A name checked in, or a count that is not zero (one that is no number included: storing would
// overwrite it).
bool votingUnderWay(const ElectionState& state) {
    // One marker is enough to answer, so the counts are looked through only when nobody has
    // checked in.
    if (state.voters > 0)
        return true;
    for (const PostState& post : state.posts) {
        for (const SlotState& slot : post.slotStates) {
            if (slot.tally.kind == TallyRead::Kind::Invalid || slot.tally.value != 0)
                return true;
        }
    }
    return false;
}

}  // namespace

ElectionState FolderElection::readElectionState() {
    // The namespace must be spelled out: the bare name would find this member, which takes no
    // path.
    return urna::readElectionState(m_exePath);
}

// The counts are read into a local array and dropped. The caller learns something only from an
// exception raised on the way, and the counts in memory are not touched.
void FolderElection::checkCountsAsResultsRead() {
    for (const ElectionPage page : kPages) {
        PageTallies counts{};
        applyTalliesUntilInvalid(readPageTallies(m_exePath, page, m_fileSystem), counts);
    }
}

StoredLists FolderElection::readStoredLists() {
    return urna::readStoredLists(m_exePath, m_fileSystem);
}

bool FolderElection::storeListsBeforeVoting(const std::array<const CandidateList*, 6>& lists) {
    // False means that nothing was written and no count or version changed.
    if (votingUnderWay(readElectionState()))
        return false;
    ImportedLists imported;
    for (size_t post = 0; post < lists.size(); ++post) {
        // A null pointer stays an empty optional, which marks the post as not imported. The array
        // index is the post's PostId value.
        if (lists[post] != nullptr)
            imported[post] = *lists[post];
    }
    storeImportedLists(m_exePath, imported);
    // The pages' counts are read again, and a ballot labelled before now is refused.
    for (const ElectionPage page : kPages) {
        const auto [left, right] = postsOf(page);
        // A page with no new list keeps its counts in memory and its version, so ballots already
        // labelled for it still count.
        if (lists[static_cast<size_t>(left)] == nullptr &&
            lists[static_cast<size_t>(right)] == nullptr)
            continue;
        const size_t index = static_cast<size_t>(pageNumber(page) - 1);
        // Storing wrote the tally files without going through m_counts, so the old counts must be
        // dropped: the next vote would otherwise write them back over the zeros.
        m_counts[index].reset();
        // Each changed page takes a number of its own. From version 4, three changed pages get 5,
        // 6 and 7: a ballot labelled at 4 is refused on all of them, and one labelled at 7 passes
        // on all.
        m_pageListsVersion[index] = ++m_listsVersion;
    }
    return true;
}

ElectionStore::NewElection FolderElection::startNewElection(bool keepLists,
                                                            std::string_view stamp) {
    // The move comes before everything else, so if it throws, no report is made and the counts in
    // memory stay.
    const ArchiveMove move = moveElectionToArchive(m_exePath, keepLists, stamp, m_fileSystem);
    NewElection done{move.folder, {}};
    done.report.push_back((move.finishedEarlierMove
                               ? "Закончен прерванный перенос прошлых выборов в архив "
                               : "Прошлые выборы перенесены в архив ") +
                          move.folder);
    for (const std::string& file : move.files)
        done.report.push_back("  " + file);
    // The three words are the Russian forms that go with 1, 2 and 5.
    done.report.push_back("  voters/: " + countText(static_cast<int64_t>(move.voterEntries),
                                                    "отметка избирателя", "отметки избирателей",
                                                    "отметок избирателей"));
    done.report.push_back("Новые выборы: папка voters пуста, все счета равны 0.");
    // The counts in memory belong to the archived election. Emptying them makes the next use of
    // each page read its file again.
    m_counts = {};
    return done;
}

std::string FolderElection::newElectionFailedText() const {
    return "перенос не закончен; запустите команду ещё раз, она его закончит";
}

// An empty result means the lock is held; a text says why it is not. A repeated call keeps the
// lock taken earlier and does not try for another.
std::optional<std::string> FolderElection::keepKiosksOff() {
    if (m_operatorLock)
        return std::nullopt;
    auto lock = std::make_unique<KioskLock>(m_exePath, std::chrono::milliseconds(0), m_fileSystem);
    // This has to be asked before held(), which is false for both failures. When another process
    // has the lock, error() is a marker of the class's own and not an errno that strerror could
    // explain.
    if (lock->heldElsewhere())
        return "на папке " + lock->folder() +
               " работает киоск: закройте его главное окно и повторите";
    if (!lock->held())
        return "не удалось занять папку " + lock->folder() + ": " + std::strerror(lock->error());
    // The member keeps the lock for as long as the store lives. Left in the local pointer, it
    // would be released on return.
    m_operatorLock = std::move(lock);
    return std::nullopt;
}

// Half of the last election may be in the archive already: the lists in place would be stored
// over the old election's before they are archived.
std::optional<std::string> FolderElection::newElectionUnfinished() {
    if (const std::optional<std::string> archive = unfinishedArchiveMove(m_exePath, m_fileSystem))
        return "перенос прошлых выборов в архив " + *archive +
               " не закончен: запустите urna-operator new-election ещё раз";
    return std::nullopt;
}

std::optional<std::string> FolderElection::operatorSignInUnset() {
    const std::string settings = operatorSettingsPath(m_exePath);
    // Only the file's presence is asked about here, not whether it holds a login.
    if (m_fileSystem.status(settings))
        return std::nullopt;
    return "вход оператора не задан (нет " + settings + "): задайте его командой urna-operator";
}

std::string FolderElection::signInRefusedText() const {
    return "логин или пароль оператора неверны";
}

std::vector<std::string> FolderElection::placeLines(const ElectionState& state) const {
    return {std::string("Киоск: ") + (state.kioskRunning ? "работает" : "не запущен")};
}

std::string FolderElection::checkInsText(int64_t voters) const {
    if (voters == 0)
        return "в папке избирателей нет ни одной отметки";
    return "в папке избирателей " + countText(voters, "отметка", "отметки", "отметок");
}

}  // namespace urna
