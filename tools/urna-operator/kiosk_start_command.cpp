// urna-operator kiosk start: withdraws the stop request, so that the kiosk session runs urna again.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/journal.h"
#include "command_line.h"
#include "kiosk_commands.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "kiosk start";
constexpr const char* kHelp =
    "Использование: urna-operator kiosk start [--kiosk ПАПКА]\n"
    "Снимает запрос остановки, оставленный urna-operator kiosk stop: сеанс киоска снова\n"
    "запускает urna. Сеанс, закончившийся по запросу, начнётся снова при следующем входе\n"
    "пользователя киоска: перезагрузите компьютер (или выполните sudo systemctl restart lightdm).\n"
    "\n"
    "  --kiosk ПАПКА  папка киоска (по умолчанию папка этой команды)\n"
    "  --help         эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 ошибка, 2 неверный вызов.\n";

}  // namespace

// Only removes the request file and starts no process itself. Running it twice ends with kExitOk
// both times.
int runKioskStartCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    // A value from beginVerb is the exit code of a command that is already over. Without one,
    // folder is filled in and the work goes on.
    if (const auto end = beginVerb(argc, argv, {kVerb, kHelp, {}}, arguments, folder))
        return *end;
    const std::string request = kioskStopRequestPath(folder);
    // Removes the file without asking first whether it exists, so nothing can change between a
    // check and the removal. ENOENT then tells that there was no request.
    if (::unlink(request.c_str()) != 0) {
        if (errno == ENOENT) {
            std::fprintf(stderr, "Киоск в %s не остановлен: ничего не изменено.\n", folder.c_str());
            return kExitOk;
        }
        return fail(kVerb,
                    "не удалось удалить запрос остановки " + request + ": " + std::strerror(errno));
    }
    // Reached only when a request was really removed, so the journal gets no entry for a call that
    // changed nothing.
    journal::write("kiosk start: stop request withdrawn in " + folder);
    std::fprintf(stderr,
                 "Запрос остановки снят: сеанс киоска снова запускает urna из %s. Если сеанс "
                 "закончился, перезагрузите компьютер (или sudo systemctl restart lightdm).\n",
                 folder.c_str());
    return kExitOk;
}

}  // namespace urna::tool
