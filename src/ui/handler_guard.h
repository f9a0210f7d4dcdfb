// Every handler of the program runs inside this guard: an error ends the handler at once, what it
// did before stays done, and the standard error box shows the error's message.
#pragma once

#include <functional>

namespace urna {

// Returns false when the handler ended by an error (already shown).
bool runGuarded(const std::function<void()>& handler);

}  // namespace urna
