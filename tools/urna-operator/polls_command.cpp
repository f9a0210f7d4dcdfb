// urna-operator polls close / polls open: ends the voting, or lets it go on.
#include <cstdio>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "commands.h"
#include "operator_check.h"
#include "polls_text.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "polls";
constexpr const char* kHelp =
    "Использование: urna-operator polls close|open [--password-stdin] [--kiosk ПАПКА]\n"
    "Заканчивает голосование (close) или открывает его снова (open). Новые выборы начинаются с\n"
    "открытым голосованием. Пока оно открыто, страницы результатов киоска видит только вошедший\n"
    "оператор. Когда оно окончено, киоск не отмечает ни одного избирателя (бюллетень, уже\n"
    "открытый избирателю, можно дозаполнить), а результаты видны всем.\n"
    "\n"
    "Киоск закрывать не нужно: он читает состояние голосования при каждой отметке избирателя и\n"
    "при каждом нажатии «Результаты». Спрашивает логин и пароль оператора. На общих выборах\n"
    "(киоску задан сервер) голосование заканчивается для всех киосков сразу; логин и пароль\n"
    "проверяет сервер.\n"
    "\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 отказ, 2 неверный вызов.\n";

// Reads the state first and writes only when it differs from the request, so a second "polls
// close" leaves the first closing and its time alone. where is appended to the status line in both
// outcomes.
int change(ElectionStore& store, bool close, const std::string& where) {
    const ElectionStore::PollsState before = store.readPollsState();
    if (before.closed == close) {
        // Being in the requested state already is a success, but it makes no polls entry in the
        // journal.
        std::fprintf(stderr, "%s%s: ничего не изменено\n", pollsStatusText(before).c_str(),
                     where.c_str());
        return kExitOk;
    }
    const ElectionStore::PollsState now = store.setPollsClosed(close);
    // The state the store returns, not the request, chooses the journal entry and the texts below.
    if (now.closed)
        journal::pollsClosed();
    else
        journal::pollsOpened();
    std::fprintf(stderr, "%s%s\n", pollsStatusText(now).c_str(), where.c_str());
    std::fprintf(stderr, "%s\n",
                 now.closed ? "Киоски больше не отмечают избирателей; итоги видны всем."
                            : "Киоски снова отмечают избирателей; итоги видит только оператор.");
    return kExitOk;
}

}  // namespace

// Checks the word, opens the store, signs the operator in and leaves the rest to change.
// Everything from the opening on sits in one try, so an Error from any of these steps ends in one
// message and fail's exit status.
int runPollsCommand(int argc, char** argv) {
    // Shared by beginVerb and the check of the word below, so both kinds of wrong call get the
    // same explanation.
    constexpr const char* kUsage = "ожидается polls close или polls open";
    Arguments arguments;
    std::string folder;
    if (const auto end =
            beginVerb(argc, argv, {kVerb, kHelp, {{"--password-stdin", false}}, 1, kUsage},
                      arguments, folder))
        return *end;
    const std::string& what = arguments.operands[0];
    // Another word is refused before the store is opened, so a mistyped command never asks for a
    // password.
    if (what != "close" && what != "open")
        return usageError(kVerb, kUsage);
    const bool close = what == "close";
    const bool passwordFromStdin = arguments.has("--password-stdin");
    try {
        // A kiosk running on the folder holds its lock and goes on running: the polls file is
        // replaced atomically without the lock, and the kiosk reads it anew at each check-in.
        const std::unique_ptr<ElectionStore> store = openElectionStore(kioskExePath(folder));
        // The sign-in comes before change, so someone who is refused neither switches the polls
        // nor gets the status line. The reason has been printed by then.
        if (!operatorSignsIn(*store, passwordFromStdin, kVerb))
            return kExitProblem;
        return change(*store, close, store->listsAtText());
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
}

}  // namespace urna::tool
