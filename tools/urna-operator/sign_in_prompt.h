// The new operator's sign-in as the operator types it, for the verbs that set one.
#pragma once

#include <optional>

#include "operator_check.h"

namespace urna::tool {

// Reads the login and the password on the terminal (the password twice, without echo) or, with
// fromStdin, as two lines of standard input. replacing words the prompts for a sign-in that takes
// the place of another. Nothing, with the reason printed for the verb (none: the sign-in's own
// "urna-operator: "), when they cannot be read or the kiosk could not take them.
std::optional<TypedSignIn> readNewSignIn(bool fromStdin, bool replacing, const char* verb);

}  // namespace urna::tool
