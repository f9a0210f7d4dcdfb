// How the polls' state reads for people (UTF-8, Russian): in status, on the protocol's pages and in
// the polls verb's answers.
#pragma once

#include <cstdint>
#include <string>

#include "election/election_store.h"

namespace urna::tool {

// The local date and time of a Unix time, as "22.12.2026 18:40".
std::string timeForPeople(int64_t unixTime);
// "Голосование: открыто", "Голосование: открыто с 22.12.2026 18:40" (opened again),
// "Голосование: окончено 22.12.2026 18:40".
std::string pollsStatusText(const ElectionStore::PollsState& polls);
// The line every page of the protocol carries: "Промежуточные итоги: голосование не окончено"
// while the polls are open, "Голосование окончено 22.12.2026 18:40" once they are closed.
std::string pollsProtocolMark(const ElectionStore::PollsState& polls);

}  // namespace urna::tool
