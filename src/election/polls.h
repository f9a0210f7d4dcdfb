// The polls' state. An election starts with them open; once they are closed no name checks in (a
// ballot already open is still finished) and the counts are for everyone to see.
#pragma once

#include <cstdint>
#include <optional>

namespace urna {

struct PollsState {
    bool closed = false;
    std::optional<int64_t> changedAt;  // Unix time of the last open or close; none: never
};

}  // namespace urna
