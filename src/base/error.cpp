/*
 * Builds the Error objects for the program's standard messages; the functions return them and
 * leave the throwing to the caller.
 */
#include "base/error.h"

#include "base/codec.h"

namespace urna {

Error invalidIntegerError(std::string_view cp1251Text) {
    // The text is converted because an Error's message is UTF-8; the other functions here insert
    // their arguments byte for byte.
    return Error("'" + cp1251ToUtf8(cp1251Text) + "' is not a valid integer value");
}

Error unableToWriteError(std::string_view path) {
    return Error("Unable to write to " + std::string(path));
}

Error cannotCreateFileError(std::string_view path, std::string_view cause) {
    return Error("Cannot create file \"" + std::string(path) + "\". " + std::string(cause));
}

Error cannotOpenFileError(std::string_view path, std::string_view cause) {
    return Error("Cannot open file \"" + std::string(path) + "\". " + std::string(cause));
}

Error componentExistsError(std::string_view name) {
    return Error("A component named " + std::string(name) + " already exists");
}

Error integerOverflowError() {
    return Error("Integer overflow");
}

}  // namespace urna
