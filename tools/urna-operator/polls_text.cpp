/*
 * Puts the polls' state into Russian for people. pollsStatusText and pollsProtocolMark word the
 * same state for different places, and a time is added through timeForPeople only when the state
 * carries one.
 */
#include "polls_text.h"

#include <ctime>

namespace urna::tool {

std::string timeForPeople(int64_t unixTime) {
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&time, &local);
    // The format gives 16 characters for a four-digit year, so 32 bytes leave room to spare.
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

std::string pollsStatusText(const ElectionStore::PollsState& polls) {
    if (polls.closed)
        return "Голосование: окончено" +
               (polls.changedAt ? " " + timeForPeople(*polls.changedAt) : "");
    return "Голосование: открыто" +
           (polls.changedAt ? " с " + timeForPeople(*polls.changedAt) : "");
}

std::string pollsProtocolMark(const ElectionStore::PollsState& polls) {
    if (!polls.closed)
        return "Промежуточные итоги: голосование не окончено";
    return "Голосование окончено" + (polls.changedAt ? " " + timeForPeople(*polls.changedAt) : "");
}

}  // namespace urna::tool
