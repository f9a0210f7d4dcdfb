// urna-operator kiosk stop: leaves the stop request in the kiosk folder and waits until the kiosk
// session has ended urna.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "base/atomic_file.h"
#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "folder_store/kiosk_lock.h"
#include "kiosk_commands.h"
#include "operator_check.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "kiosk stop";
constexpr const char* kHelp =
    "Использование: urna-operator kiosk stop [--password-stdin] [--kiosk ПАПКА]\n"
    "Останавливает киоск для обслуживания. Оставляет в папке киоска запрос остановки (файл\n"
    "kiosk.stop); сеанс киоска закрывает urna, как закрытие главного окна (открытые страницы\n"
    "сохраняются), и заканчивается, а компьютер показывает экран входа, где оператор входит под\n"
    "своей учётной записью. Пока запрос лежит в папке, сеанс киоска не запускает urna, и после\n"
    "перезагрузки тоже. urna-operator kiosk start снимает запрос.\n"
    "\n"
    "Спрашивает логин и пароль оператора. Ждёт, пока киоск не закроется (до 15 секунд).\n"
    "\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 киоск остановлен, 1 отказ или киоск ещё работает, 2 неверный вызов.\n";

// The session stops polling for the request within a fraction of a second and gives urna ten
// seconds to store its pages.
constexpr std::chrono::seconds kStopPatience{15};

// Uses the effective user, the one whose rights the file is written with. An account without a
// passwd entry appears as its number, so that the request text still names someone.
std::string userName() {
    if (const passwd* entry = getpwuid(geteuid()))
        return entry->pw_name;
    return std::to_string(geteuid());
}

// Makes a new KioskLock for each question and drops it at once, so every call sees the present
// state and this command keeps no lock object while it waits.
bool kioskRuns(const std::string& exePath) {
    return KioskLock(exePath).heldElsewhere();
}

bool waitUntilEnded(const std::string& exePath) {
    // The steady clock keeps the wait at its length even if the computer's time is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + kStopPatience;
    // The lock is asked before the deadline, so a kiosk that ends during the last pause still
    // counts as ended. With pauses of 100 ms that makes about 150 questions in 15 seconds.
    while (kioskRuns(exePath)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace

// The order matters: the operator signs in, the kiosk's state is noted, the request is written,
// and only then does the wait begin. Until the request is written, a refusal or an error leaves
// the kiosk running as before.
int runKioskStopCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    if (const auto end =
            beginVerb(argc, argv, {kVerb, kHelp, {{"--password-stdin", false}}}, arguments, folder))
        return *end;
    const std::string exePath = kioskExePath(folder);
    try {
        // The store lives only inside this block, so it is released before the request is written
        // and is not held open while the kiosk closes.
        const std::unique_ptr<ElectionStore> store = openElectionStore(exePath);
        if (!operatorSignsIn(*store, arguments.has("--password-stdin"), kVerb))
            return kExitProblem;
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
    // Must be asked before the request is written. Afterwards the session may already have closed
    // urna, and a kiosk that this command stopped would be reported as one that was not running.
    const bool wasRunning = kioskRuns(exePath);
    const std::string request = kioskStopRequestPath(folder);
    // The text is for people who open the file; kiosk start removes it without reading it.
    const std::string text = "Киоск остановлен командой urna-operator kiosk stop " +
                             localTime(true) + " (пользователь " + userName() + ").\n";
    // A request that is already there is replaced, so it names the latest time and user.
    if (!replaceFileAtomically(request, text))
        return fail(kVerb, "не удалось записать запрос остановки " + request + ": " +
                               std::strerror(errno) + "; киоск не остановлен");
    journal::write("kiosk stop requested in " + folder);
    // The request stays even though nothing was running, since it also keeps the session from
    // starting urna later.
    if (!wasRunning) {
        std::fprintf(stderr,
                     "Киоск в %s не работал. Запрос остановки оставлен: сеанс киоска не запустит "
                     "urna до urna-operator kiosk start.\n",
                     folder.c_str());
        return kExitOk;
    }
    // Giving up does not withdraw the request: if the kiosk closes after the wait, the session
    // still won't start it again.
    if (!waitUntilEnded(exePath)) {
        return fail(kVerb, "запрос остановки оставлен в " + request + ", но киоск в " + folder +
                               " ещё работает: если он запущен не сеансом киоска, закройте его "
                               "главное окно");
    }
    std::fprintf(stderr, "Киоск в %s остановлен. urna-operator kiosk start снова запускает его.\n",
                 folder.c_str());
    return kExitOk;
}

}  // namespace urna::tool
