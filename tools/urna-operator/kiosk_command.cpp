// urna-operator kiosk: the kiosk folder, the program in it and the kiosk session, through one
// subverb each.
#include <cstdio>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "kiosk_commands.h"

namespace urna::tool {
namespace {

struct KioskSubverb {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

// Names are stored with their prefix because the journal uses them whole. Each must begin with
// kPrefix, which the lookup and the list of subcommands cut off by length.
constexpr KioskSubverb kSubverbs[] = {
    {"kiosk create", runKioskCreateCommand},   {"kiosk run", runKioskRunCommand},
    {"kiosk session", runKioskSessionCommand}, {"kiosk stop", runKioskStopCommand},
    {"kiosk start", runKioskStartCommand},
};

constexpr std::string_view kPrefix = "kiosk ";

// Finds the table entry for a bare subverb: "kiosk stop" without its first 6 characters matches
// "stop". The pointer leads into a static table and stays valid; null means no such subverb.
const KioskSubverb* subverbNamed(std::string_view name) {
    for (const KioskSubverb& subverb : kSubverbs) {
        if (subverb.name.substr(kPrefix.size()) == name)
            return &subverb;
    }
    return nullptr;
}

// Written by hand, unlike the list in the unknown-subcommand message, so a new subverb has to be
// added here as well as to the table.
constexpr const char* kHelp =
    "Использование: urna-operator kiosk ПОДКОМАНДА [ПАРАМЕТРЫ]\n"
    "Папка киоска: программа urna, рядом с которой лежат все данные выборов.\n"
    "\n"
    "  create [ПАПКА]   создать папку киоска: копия программы, папка voters и вход оператора\n"
    "  run [ПАПКА]      обновить программу в папке киоска из установленной и запустить её\n"
    "  session install  настроить вход пользователя киоска в сеанс киоска (LightDM): на экране\n"
    "                   только urna, которую сеанс запускает снова, когда она закрывается\n"
    "  stop             остановить киоск для обслуживания (спрашивает пароль оператора)\n"
    "  start            снова запускать киоск после stop\n"
    "\n"
    "ПАПКА по умолчанию — ~/urna-kiosk. urna-operator kiosk ПОДКОМАНДА --help расскажет\n"
    "о каждой.\n";

}  // namespace

std::string kioskStopRequestPath(const std::string& folder) {
    return folder + "kiosk.stop";
}

std::string_view kioskJournalName(int argc, char** argv) {
    // An unknown word or "--help" is journalled as plain "kiosk", too.
    const KioskSubverb* subverb = argc >= 2 ? subverbNamed(argv[1]) : nullptr;
    return subverb != nullptr ? subverb->name : "kiosk";
}

int runKioskCommand(int argc, char** argv) {
    if (argc < 2)
        return usageError("kiosk", "нужна подкоманда");
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    // Shifting by one makes the subverb its own argv[0]: "kiosk stop --help" with argc 3 arrives
    // as "stop --help" with argc 2, so the subverb answers its own help.
    if (const KioskSubverb* subverb = subverbNamed(name))
        return subverb->run(argc - 1, argv + 1);
    std::string names;
    for (const KioskSubverb& subverb : kSubverbs)
        names += (names.empty() ? "" : ", ") + std::string(subverb.name.substr(kPrefix.size()));
    return usageError(
        "kiosk", "нет такой подкоманды: " + std::string(name) + " (подкоманды: " + names + ")");
}

}  // namespace urna::tool
