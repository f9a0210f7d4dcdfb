/*
 * Loads and stores whether the polls are open, with an optional time of the last change. Reading
 * is strict about the state, which decides whether check-ins are taken, and lenient about the
 * time, which may be absent.
 */
#include "folder_store/polls_file.h"

#include <stdexcept>

#include "base/codec.h"
#include "base/error.h"
#include "base/ini_file.h"
#include "folder_store/paths.h"

namespace urna {
namespace {

constexpr std::string_view kSection = "Polls";
constexpr std::string_view kStateKey = "State";
constexpr std::string_view kChangedAtKey = "ChangedAt";
constexpr std::string_view kOpen = "open";
constexpr std::string_view kClosed = "closed";

}  // namespace

std::string pollsFilePath(std::string_view exePath) {
    return ChangeFileExt(exePath, "polls.ini");
}

PollsState readPollsFile(std::string_view exePath, FileSystem& fileSystem) {
    IniFile file(pollsFilePath(exePath), fileSystem);
    file.openForReading();
    PollsState state;
    // A missing key reads as open. The comparison below is exact, so a value such as Closed with a
    // capital raises an error and is not taken for either state.
    const std::string stored = file.ReadString(kSection, kStateKey, kOpen);
    if (stored != kOpen && stored != kClosed)
        throw Error("Неизвестное состояние голосования «" + cp1251ToUtf8(stored) + "» в файле " +
                    file.path());
    state.closed = stored == kClosed;
    if (const std::optional<std::string> changedAt = file.find(kSection, kChangedAtKey)) {
        try {
            // stoll throws both for text without a leading number and for a value out of range;
            // either way changedAt stays unset.
            state.changedAt = std::stoll(*changedAt);
        } catch (const std::exception&) {
            // A time that is no number leaves the state as it is, without its time.
        }
    }
    return state;
}

void writePollsFile(std::string_view exePath, const PollsState& state, FileSystem& fileSystem) {
    IniFile file(pollsFilePath(exePath), fileSystem);
    file.WriteString(kSection, kStateKey, state.closed ? kClosed : kOpen);
    if (state.changedAt)
        file.WriteString(kSection, kChangedAtKey, std::to_string(*state.changedAt));
    // Both keys go out in this one commit.
    file.release();
}

}  // namespace urna
