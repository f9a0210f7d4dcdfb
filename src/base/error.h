// The program's one error type. Its message (UTF-8) is what the standard error box shows.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace urna {

class Error : public std::exception {
public:
    explicit Error(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const { return m_message; }

private:
    std::string m_message;
};

// A vote refused because the lists changed (on another kiosk) since the ballot was labelled: the
// ballot page takes the new lists, so the voter can vote on what is counted.
class ListsChangedError : public Error {
public:
    using Error::Error;
};

// A check-in refused because the polls are closed: the check-in shows its plain box.
class PollsClosedError : public Error {
public:
    using Error::Error;
};

// The messages the program raises. Texts are windows-1251 and paths are the file system's bytes.
Error invalidIntegerError(std::string_view cp1251Text);  // "'%s' is not a valid integer value"
Error unableToWriteError(std::string_view path);         // "Unable to write to %s"
Error cannotCreateFileError(std::string_view path, std::string_view cause);
Error cannotOpenFileError(std::string_view path, std::string_view cause);  // "Cannot open file"
Error componentExistsError(std::string_view name);  // "A component named %s already exists"
Error integerOverflowError();                       // "Integer overflow"

}  // namespace urna
