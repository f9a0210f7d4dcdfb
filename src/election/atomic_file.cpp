// Placeholder until the atomic commit lands.
#include "election/atomic_file.h"

namespace urna {
bool replaceFileAtomically(const std::string&, std::string_view, unsigned) { return false; }
}  // namespace urna
