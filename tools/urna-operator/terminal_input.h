// Reading lines typed at the terminal, with or without echo.
#pragma once

#include <optional>
#include <string>

namespace urna::tool {

// The next line of standard input without its line end (LF, or CR LF); nothing at end of input.
std::optional<std::string> readLine();

// Shows prompt on standard error and reads one line from the terminal on standard input with the
// echo turned off; the echo comes back afterwards, also when the command is interrupted.
std::optional<std::string> readHiddenLine(const char* prompt);

}  // namespace urna::tool
