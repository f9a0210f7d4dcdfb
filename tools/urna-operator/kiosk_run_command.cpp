// urna-operator kiosk run: starts the kiosk of a kiosk folder with the installed program, so
// that an update of the package reaches the kiosk at its next start and its data stays put.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command_line.h"
#include "folder_store/paths.h"
#include "kiosk_commands.h"
#include "kiosk_program.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "kiosk run";

constexpr const char* kHelp =
    "Использование: urna-operator kiosk run [ПАПКА]\n"
    "Запускает киоск папки киоска ПАПКА (по умолчанию ~/urna-kiosk). Если программа urna\n"
    "в папке не та, что установлена рядом с urna-operator (после обновления пакета), сначала\n"
    "заменяет её установленной; данные выборов в папке не меняются.\n"
    "\n"
    "Папку киоска создаёт urna-operator kiosk create.\n"
    "\n"
    "  --help  эта справка\n"
    "\n"
    "Код выхода: код выхода киоска; 1 отказ или ошибка, 2 неверный вызов.\n";

// Returns only when the kiosk could not be started: on success execl replaces this process, and
// the exit code the caller sees is the kiosk's own.
int run(const std::string& folder) {
    const std::string exePath = kioskExePath(folder + "/");
    // Checked before the copying, so that a mistyped folder never gets a program put into it. F_OK
    // asks only whether the program exists; whether it can be run is left for execl to report.
    if (!isFolder(folder) || access(exePath.c_str(), F_OK) != 0 ||
        !isFolder(votersFolder(exePath))) {
        return fail(kVerb, "нет папки киоска " + folder +
                               ": создайте её командой urna-operator kiosk create " + folder);
    }
    const std::optional<std::string> program = installedKioskProgram();
    // Without an installed program the kiosk starts with the copy it has. If the copying fails,
    // its Error leaves run before execl, and runOnKioskFolderOperand reports it.
    if (program && !kioskProgramIsCurrent(*program, folder)) {
        copyKioskProgram(*program, folder);
        std::fprintf(stderr, "Программа киоска обновлена: %s\n", exePath.c_str());
    }
    // The first path is the file to run, the second the program's own argv[0]. The cast matters: a
    // variadic call needs a real null pointer to end the list.
    execl(exePath.c_str(), exePath.c_str(), static_cast<char*>(nullptr));
    return fail(kVerb, "не удалось запустить " + exePath + ": " + std::strerror(errno));
}

}  // namespace

int runKioskRunCommand(int argc, char** argv) {
    return runOnKioskFolderOperand(
        argc, argv, {kVerb, kHelp, {}},
        [](const Arguments&, const std::string& folder) { return run(folder); });
}

}  // namespace urna::tool
