// What every verb of urna-operator shares: its options, the kiosk folder it works on, its
// messages on standard error and its exit statuses.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace urna::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;
inline constexpr int kExitUsage = 2;

struct Option {
    const char* name;  // "--kiosk"
    bool takesValue;
};

// The option every verb has.
inline constexpr Option kKioskOption{"--kiosk", true};

struct Arguments {
    std::map<std::string, std::string> values;  // options with a value, by name
    std::set<std::string> flags;                // options without one
    std::vector<std::string> operands;
    bool help = false;  // --help or -h
    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// Parses argv[first...] against options ("--name VALUE" and "--name=VALUE"; "--" ends the
// options). Nothing, with the reason printed for the verb, on an unknown option or a missing value.
std::optional<Arguments> parseArguments(int argc, char** argv, int first,
                                        const std::vector<Option>& options, const char* verb);

struct VerbDefinition {
    const char* name;
    const char* help;
    std::vector<Option> options;  // besides --kiosk and --help
    size_t operands = 0;
    const char* operandsUsage = nullptr;  // the message for another number of operands
};

// The start every verb shares: parses its arguments, shows its help, checks the number of operands
// and that the kiosk folder exists. Nothing when the verb goes on with arguments and folder;
// otherwise the exit status to end with, the reason printed.
// fewestOperands: when fewer operands than verb.operands will do.
std::optional<int> beginVerb(int argc, char** argv, const VerbDefinition& verb,
                             Arguments& arguments, std::string& folder,
                             std::optional<size_t> fewestOperands = std::nullopt);

// What a command makes in a kiosk folder shared with its group, the kiosk's user must go on with
// (a new voters folder for its check-ins, new tally files for its votes): in such a folder the
// umask loses its group bits. beginVerb does this for every verb that goes through it.
void leaveTheGroupItsRights(const std::string& folder);

// The kiosk folder, ending in "/": --kiosk DIR, else the given folder, else the folder this
// command lies in.
std::string kioskFolder(const Arguments& arguments, const std::string& given = {});
// The path of the kiosk's executable in folder, from which every data file's path is formed.
std::string kioskExePath(const std::string& folder);
bool isFolder(const std::string& path);
// The whole file's bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// "urna-operator VERB: message" on standard error; returns kExitProblem.
int fail(const char* verb, const std::string& message);
// The message and a pointer to the verb's help on standard error; returns kExitUsage.
int usageError(const char* verb, const std::string& message);

// The local date and time, as "22.12.2026 18:40" (forPeople) or "2026-12-22_18-40-05".
std::string localTime(bool forPeople);

}  // namespace urna::tool
