// Placeholder until the voter markers land.
#include "election/voter_markers.h"

namespace urna {
std::string markerDisplayPath(std::string_view, std::string_view) { return {}; }
std::optional<std::string> markerPath(std::string_view, std::string_view) { return {}; }
bool voterMarkerExists(std::string_view, std::string_view) { return false; }
void writeVoterMarker(std::string_view, std::string_view) {}
}  // namespace urna
