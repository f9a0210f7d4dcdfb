/*
 * Decides which kiosk folder a command works on and brings that folder's copy of the program level
 * with the installed one. runOnKioskFolderOperand parses the arguments, gets the folder from
 * kioskFolderOperand and passes both to the subverb. The other functions are steps for the subverb
 * to chain: find the installed program, compare it with the folder's copy, replace the copy. They
 * share no state, so each call looks at the files afresh.
 */
#include "kiosk_program.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/atomic_file.h"
#include "base/error.h"
#include "folder_store/paths.h"

namespace urna::tool {

std::string kioskFolderOperand(const Arguments& arguments) {
    std::string folder;
    if (!arguments.operands.empty()) {
        folder = arguments.operands.front();
    } else {
        const char* home = std::getenv("HOME");
        // An empty HOME counts as unset; otherwise the folder would become "/urna-kiosk".
        if (home == nullptr || *home == '\0') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : "/";
        }
        folder = std::string(home) + "/urna-kiosk";
    }
    // "/srv/k//" becomes "/srv/k", while "/" alone stays, since the loop stops at one character.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

int runOnKioskFolderOperand(
    int argc, char** argv, const VerbDefinition& verb,
    const std::function<int(const Arguments& arguments, const std::string& folder)>& subverb,
    const std::string& afterError) {
    const std::optional<Arguments> arguments =
        parseArguments(argc, argv, 1, verb.options, verb.name);
    if (!arguments)
        return kExitUsage;
    if (arguments->help) {
        std::fputs(verb.help, stdout);
        return kExitOk;
    }
    if (arguments->operands.size() > 1)
        return usageError(verb.name, "нужна одна папка киоска");
    // Only urna::Error becomes an exit code here; other exceptions pass through to the caller.
    try {
        return subverb(*arguments, kioskFolderOperand(*arguments));
    } catch (const Error& error) {
        return fail(verb.name, error.message() + afterError);
    }
}

std::optional<std::string> installedKioskProgram() {
    const std::string program = kioskExePath(ExtractFilePath(executablePath()));
    if (access(program.c_str(), X_OK) != 0)
        return std::nullopt;
    return program;
}

bool kioskProgramIsCurrent(const std::string& program, const std::string& folder) {
    const std::optional<std::string> installed = readWholeFile(program);
    // A copy that is missing or can't be read compares unequal, so the caller replaces it. An
    // unreadable installed program also gives false, and copyKioskProgram then raises the error
    // that names it.
    return installed && readWholeFile(kioskExePath(folder + "/")) == installed;
}

void copyKioskProgram(const std::string& program, const std::string& folder) {
    const std::optional<std::string> bytes = readWholeFile(program);
    if (!bytes)
        throw Error("не удалось прочитать программу " + program + ": " + std::strerror(errno));
    const std::string target = kioskExePath(folder + "/");
    // Executable, and for the rest as the umask says: in a folder shared with its group the
    // program copied in by the operator's account is the kiosk user's to replace at an update.
    if (!replaceFileAtomically(target, *bytes, 0777))
        throw Error("не удалось записать программу " + target + ": " + std::strerror(errno));
}

}  // namespace urna::tool
