// urna-operator kiosk: the kiosk session of a school's computer, one subverb each.
#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "kiosk_commands.h"

namespace urna::tool {
namespace {

constexpr const char* kHelp =
    "Использование: urna-operator kiosk КОМАНДА ...\n"
    "Сеанс киоска: пользователь киоска (urna-kiosk) входит сам, и на экране работает только urna;\n"
    "когда она закрывается, сеанс запускает её снова.\n"
    "\n"
    "  session install  настроить автоматический вход в сеанс киоска (LightDM)\n"
    "  stop             остановить киоск для обслуживания (спрашивает пароль оператора)\n"
    "  start            снова запускать киоск после stop\n"
    "\n"
    "urna-operator kiosk КОМАНДА --help расскажет о каждой.\n";

struct Subverb {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

constexpr Subverb kSubverbs[] = {
    {"session", runKioskSessionCommand},
    {"stop", runKioskStopCommand},
    {"start", runKioskStartCommand},
};

}  // namespace

std::string kioskStopRequestPath(const std::string& folder) {
    return folder + "kiosk.stop";
}

int runKioskCommand(int argc, char** argv) {
    if (argc < 2)
        return usageError("kiosk", "ожидается команда: session install, stop или start");
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    for (const Subverb& subverb : kSubverbs) {
        if (subverb.name == name)
            return subverb.run(argc - 1, argv + 1);
    }
    return usageError("kiosk", "нет такой команды: kiosk " + std::string(name));
}

}  // namespace urna::tool
