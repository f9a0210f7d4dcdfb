/*
 * Turns a verb's command line into options, operands and a checked kiosk folder, and gives verbs
 * their messages, time stamps and file reading. beginVerb drives the start: it parses, answers a
 * help request, counts operands, resolves the folder, and only then relaxes the umask, which stays
 * changed for the rest of the process. Refusals go through usageError or fail, which print the
 * reason and return the exit status, so a caller can return the call itself.
 */
#include "command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "folder_store/paths.h"
#include "folder_store/shared_folder.h"

namespace urna::tool {

std::optional<Arguments> parseArguments(int argc, char** argv, int first,
                                        const std::vector<Option>& options, const char* verb) {
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" is an operand, and so is everything after "--", even a word like "--kiosk".
        if (optionsEnded || !argument.starts_with("-") || argument == "-") {
            arguments.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after a help request, so an unknown option later on the line is still a
        // usage error.
        if (argument == "--help" || argument == "-h") {
            arguments.help = true;
            continue;
        }
        // Only the first "=" splits: "--kiosk=/srv/a=b" has the value "/srv/a=b". Without one,
        // find returns npos and substr takes the whole argument.
        const size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const Option* option = nullptr;
        for (const Option& known : options) {
            if (name == known.name)
                option = &known;
        }
        if (option == nullptr) {
            usageError(verb, "неизвестный параметр " + std::string(name));
            return std::nullopt;
        }
        if (!option->takesValue) {
            if (equals != std::string_view::npos) {
                usageError(verb, "параметр " + std::string(name) + " не принимает значения");
                return std::nullopt;
            }
            arguments.flags.insert(std::string(name));
        } else if (equals != std::string_view::npos) {
            arguments.values[std::string(name)] = std::string(argument.substr(equals + 1));
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like: "--kiosk --help" names a folder
            // "--help". When an option is repeated, the last value stays.
            arguments.values[std::string(name)] = argv[++i];
        } else {
            usageError(verb, "параметру " + std::string(name) + " нужно значение");
            return std::nullopt;
        }
    }
    return arguments;
}

std::optional<int> beginVerb(int argc, char** argv, const VerbDefinition& verb,
                             Arguments& arguments, std::string& folder,
                             std::optional<size_t> fewestOperands) {
    std::vector<Option> options = verb.options;
    options.push_back(kKioskOption);
    std::optional<Arguments> parsed = parseArguments(argc, argv, 1, options, verb.name);
    if (!parsed)
        return kExitUsage;
    // Comes before the operand count, so that help works without the operands a verb requires.
    if (parsed->help) {
        std::fputs(verb.help, stdout);
        return kExitOk;
    }
    const size_t fewest = fewestOperands.value_or(verb.operands);
    if (parsed->operands.size() < fewest || parsed->operands.size() > verb.operands) {
        // The fallback message reads the last operand, so a verb that requires operands has to set
        // operandsUsage; with none required, only too many can lead here.
        return usageError(verb.name, verb.operandsUsage != nullptr
                                         ? std::string(verb.operandsUsage)
                                         : "лишний аргумент " + parsed->operands.back());
    }
    folder = kioskFolder(*parsed);
    if (!isFolder(folder))
        return fail(verb.name, "нет такой папки: " + folder);
    leaveTheGroupItsRights(folder);
    arguments = std::move(*parsed);
    return std::nullopt;
}

void leaveTheGroupItsRights(const std::string& folder) {
    if (folderSharedWithGroup(folder)) {
        // umask can be read only by setting it, hence the two calls. A mask of 0027 becomes 0007.
        const mode_t mask = umask(0);
        umask(mask & ~mode_t{0070});
    }
}

std::string kioskFolder(const Arguments& arguments, const std::string& given) {
    std::string folder;
    if (const auto it = arguments.values.find(kKioskOption.name); it != arguments.values.end())
        folder = it->second;
    else if (!given.empty())
        folder = given;
    else
        folder = ExtractFilePath(executablePath());
    // "--kiosk=" leaves an empty value, which means the current folder; back() below also needs a
    // non-empty string.
    if (folder.empty())
        folder = "./";
    // The full path, as reports and messages show it.
    if (char* full = realpath(folder.c_str(), nullptr)) {
        folder = full;
        std::free(full);
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string kioskExePath(const std::string& folder) {
    return folder + "urna";
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int fail(const char* verb, const std::string& message) {
    std::fprintf(stderr, "urna-operator %s: %s\n", verb, message.c_str());
    return kExitProblem;
}

int usageError(const char* verb, const std::string& message) {
    std::fprintf(stderr, "urna-operator %s: %s\nПодробнее: urna-operator %s --help\n", verb,
                 message.c_str(), verb);
    return kExitUsage;
}

std::string localTime(bool forPeople) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The second form has no spaces, slashes or colons and sorts by time as text. The forms take
    // 16 and 19 characters, well within the buffer.
    std::strftime(text, sizeof text, forPeople ? "%d.%m.%Y %H:%M" : "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    close(fd);
    // got still holds the last read's result: 0 at the end of the file, negative on an error. An
    // error discards the bytes read so far, while an empty file gives an empty string.
    if (got < 0)
        return std::nullopt;
    return bytes;
}

}  // namespace urna::tool
