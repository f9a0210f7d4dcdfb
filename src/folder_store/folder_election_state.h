// The election's state as the kiosk folder holds it, read and checked file by file.
#pragma once

#include <string_view>

#include "election/election_state.h"

namespace urna {

// Reads everything and checks it: every candidate and tally file readable and every tally an
// integer, no negative count, no votes on an empty slot, no post with more votes than voters, no
// leftover temporaries, owner-writable files, the sign-in file at 0600, a writable voters folder,
// nothing in it but markers, no half-finished move to the archive. Writes nothing.
ElectionState readElectionState(std::string_view exePath);

// The settings file beside the kiosk: there, without leftover temporaries, at 0600.
void checkSettingsFile(ElectionState& state, std::string_view exePath);

}  // namespace urna
