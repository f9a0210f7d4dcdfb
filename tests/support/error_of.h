#pragma once

#include <string>

#include "base/error.h"

namespace urna::test {

// The message of the urna::Error that the call raises, or "(no error)".
template <typename Call>
std::string errorOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    return "(no error)";
}

}  // namespace urna::test
