// urna-operator new-election [--keep-lists]: moves the last election into the archive and leaves
// an empty one.
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "commands.h"
#include "folder_store/election_archive.h"
#include "folder_store/operator_settings.h"
#include "operator_check.h"
#include "people_text.h"
#include "server_sign_in.h"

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

void printMove(const ArchiveMove& move) {
    journal::newElection(move.folder);
    std::fprintf(stderr,
                 move.finishedEarlierMove
                     ? "Закончен прерванный перенос прошлых выборов в архив %s\n"
                     : "Прошлые выборы перенесены в архив %s\n",
                 move.folder.c_str());
    for (const std::string& file : move.files)
        std::fprintf(stderr, "  %s\n", file.c_str());
    std::fprintf(stderr, "  voters/: %s\n",
                 countText(static_cast<int64_t>(move.voterEntries), "отметка избирателя",
                           "отметки избирателей", "отметок избирателей")
                     .c_str());
    std::fprintf(stderr, "Новые выборы: папка voters пуста, все счета равны 0.\n");
}

int newElectionOnServer(const std::string& conninfo, const Arguments& arguments) {
    const auto election = signInToServer(conninfo, arguments.has("--password-stdin"), kVerb);
    if (!election)
        return kExitProblem;
    const bool keepLists = arguments.has("--keep-lists");
    const int archive = election->newElection(keepLists);
    journal::newElection("archive " + std::to_string(archive) + " on the server " +
                         election->serverLabel());
    std::fprintf(stderr, "Прошлые выборы перенесены в архив №%d на сервере выборов %s:\n", archive,
                 election->serverLabel().c_str());
    std::fprintf(stderr,
                 "  счета, отметившиеся избиратели и списки кандидатов%s; ничего не удалено\n",
                 keepLists ? " (списки оставлены и для новых выборов)" : "");
    std::fprintf(stderr, "Новые выборы: ни одного отметившегося избирателя, все счета равны 0.\n");
    return kExitOk;
}

}  // namespace

int runNewElectionCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    if (const auto end = beginVerb(
            argc, argv, {kVerb, kHelp, {{"--keep-lists", false}, {"--password-stdin", false}}},
            arguments, folder))
        return *end;
    const std::string exePath = kioskExePath(folder);
    std::optional<std::string> conninfo;
    try {
        conninfo = readServerConninfo(exePath);
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
    if (conninfo) {
        try {
            return newElectionOnServer(*conninfo, arguments);
        } catch (const Error& error) {
            fail(kVerb, error.message());
            return fail(kVerb,
                        "на сервере перенос делается одной транзакцией, целиком или никак: "
                        "urna-operator status покажет, какие выборы там теперь");
        }
    }
    try {
        const auto lock = lockKioskFolder(exePath, kVerb);
        if (!lock || !operatorConfirms(exePath, arguments.has("--password-stdin"), kVerb))
            return kExitProblem;
        printMove(moveElectionToArchive(exePath, arguments.has("--keep-lists"), localTime(false)));
        return kExitOk;
    } catch (const Error& error) {
        fail(kVerb, error.message());
        return fail(kVerb, "перенос не закончен; запустите команду ещё раз, она его закончит");
    }
}

}  // namespace urna::tool
