// The kiosk folder that the kiosk subverbs work on, and the copy of the program in it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "command_line.h"

namespace urna::tool {

// The kiosk folder a subverb's single operand names, else ~/urna-kiosk; as given, never ending
// in "/".
std::string kioskFolderOperand(const Arguments& arguments);

// What the subverbs on one kiosk folder operand (kiosk create, kiosk run) do first and last:
// parses the arguments against verb's options, shows its help, takes at most one folder and runs
// the subverb on it. An urna::Error the subverb raises ends the command with its message and
// afterError.
int runOnKioskFolderOperand(
    int argc, char** argv, const VerbDefinition& verb,
    const std::function<int(const Arguments& arguments, const std::string& folder)>& subverb,
    const std::string& afterError = {});

// The program that kiosk folders get: the urna beside this command (its own folder, its links
// followed), where the package installs both. Nothing when there is none.
std::optional<std::string> installedKioskProgram();

// Whether the folder's urna has the same bytes as program.
bool kioskProgramIsCurrent(const std::string& program, const std::string& folder);

// Copies program into folder as its urna, executable: written beside it and renamed over it, so
// that the folder always holds a whole program, the old or the new one, and a kiosk running the
// old one goes on undisturbed. Raises urna::Error with the path on failure.
void copyKioskProgram(const std::string& program, const std::string& folder);

}  // namespace urna::tool
