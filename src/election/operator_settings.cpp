// Placeholder until the operator settings land.
#include "election/operator_settings.h"

namespace urna {
bool operatorSignInMatches(std::string_view, std::string_view, std::string_view) { return false; }
void storeOperatorSettings(const std::string&, std::string_view, std::string_view) {}
}  // namespace urna
