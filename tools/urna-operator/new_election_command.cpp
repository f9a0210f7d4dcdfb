// urna-operator new-election [--keep-lists]: moves the last election into the archive and leaves
// an empty one.
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "commands.h"
#include "operator_check.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "new-election";
constexpr const char* kHelp =
    "Использование: urna-operator new-election [--keep-lists] [--password-stdin] [--kiosk ПАПКА]\n"
    "Переносит прошлые выборы в папку archive/<дата-время>/ внутри папки киоска и начинает\n"
    "новые: файлы счетов, файлы списков кандидатов (с --keep-lists — их копии) и все отметки\n"
    "избирателей переносятся, ничего не удаляется. Остаётся пустая папка voters; счета новых\n"
    "выборов равны 0. Прерванный перенос (например, при отключении питания) эта же команда\n"
    "заканчивает, когда её запускают снова.\n"
    "\n"
    "Не работает, пока на папке запущен киоск. Спрашивает логин и пароль оператора (пароль не\n"
    "виден при вводе).\n"
    "\n"
    "Общие выборы (киоску задан сервер, urna-operator server set): прошлые выборы переносятся в\n"
    "архивные таблицы на сервере одной транзакцией, целиком или никак; ничего не удаляется.\n"
    "Логин и пароль оператора проверяет сервер. Киоски закрывать не нужно, но начинайте новые\n"
    "выборы, когда никто не голосует.\n"
    "\n"
    "  --keep-lists      оставить списки кандидатов для новых выборов (в архив идут их копии)\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй (для\n"
    "                    сценариев)\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 перенесено, 1 отказ или ошибка, 2 неверный вызов.\n";

// Moves the election once its kiosks are kept off and the operator has signed in; the exit status,
// the reason printed when either cannot be had.
int startNewElection(ElectionStore& store, const Arguments& arguments) {
    // The order matters: the kiosks are kept off before the operator is asked for anything, so a
    // busy folder is refused without a password being typed, and the election moves only after
    // both steps have passed.
    if (const std::optional<std::string> busy = store.keepKiosksOff())
        return refuse(kVerb, *busy);
    // operatorSignsIn has already printed its reason, so only the status is left to return.
    if (!operatorSignsIn(store, arguments.has("--password-stdin"), kVerb))
        return kExitProblem;
    // An Error raised here goes up to runNewElectionCommand, so a failed move gets neither the
    // journal entry nor the report below.
    const ElectionStore::NewElection done =
        store.startNewElection(arguments.has("--keep-lists"), localTime(false));
    journal::newElection(done.journalPlace);
    for (const std::string& line : done.report)
        std::fprintf(stderr, "%s\n", line.c_str());
    return kExitOk;
}

}  // namespace

// Parses the arguments, opens the folder's store and hands both to startNewElection. A value in
// end is already the exit status and is returned before a store is opened.
int runNewElectionCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    if (const auto end = beginVerb(
            argc, argv, {kVerb, kHelp, {{"--keep-lists", false}, {"--password-stdin", false}}},
            arguments, folder))
        return *end;
    // Declared outside the try blocks because the second catch still asks the store for a text.
    // When opening itself fails there is no store to ask, hence the separate catch.
    std::unique_ptr<ElectionStore> store;
    try {
        store = openElectionStore(kioskExePath(folder));
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
    try {
        return startNewElection(*store, arguments);
    } catch (const Error& error) {
        // Two messages are printed, first the cause and then the store's text for a failed new
        // election; the second call gives the exit status.
        fail(kVerb, error.message());
        return fail(kVerb, store->newElectionFailedText());
    }
}

}  // namespace urna::tool
