// urna-operator lists export FILE / lists import FILE: the six candidate lists as CSV.
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "commands.h"
#include "election/candidate_lists_csv.h"
#include "election/election_state.h"
#include "name_check.h"
#include "operator_check.h"
#include "people_text.h"
#include "spreadsheet_file.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "lists";
constexpr const char* kHelp =
    "Использование: urna-operator lists export ФАЙЛ [--kiosk ПАПКА]\n"
    "               urna-operator lists import ФАЙЛ [--password-stdin] [--kiosk ПАПКА]\n"
    "Списки кандидатов шести постов в файле CSV (UTF-8) со столбцами post, slot, name, чтобы\n"
    "комиссия готовила их в таблице. post — название поста, как на страницах результатов\n"
    "(«Президент», «Министр образования», ...); slot — место от 1 до 10; name — имя кандидата,\n"
    "«#» — пустое место. Import читает и файл в кодировке windows-1251 (его пишет «CSV» таблицы с\n"
    "русскими настройками), столбцы через «,» или «;»; пустые строки пропускает. Одно имя дважды\n"
    "у одного поста (большие и малые буквы не различаются) и лишний столбец — ошибки.\n"
    "\n"
    "  export  записывает списки в ФАЙЛ («-» — на стандартный вывод)\n"
    "  import  проверяет весь ФАЙЛ и, только если все строки верны, записывает списки постов,\n"
    "          которые в нём есть (места, которых нет в файле, становятся пустыми), и обнуляет\n"
    "          счета этих постов. Списки, которые уже записаны, ничего не меняют. Отказывает,\n"
    "          пока у выборов есть отметившийся избиратель или голос (сначала\n"
    "          urna-operator new-election --keep-lists), пока не закончен перенос прошлых\n"
    "          выборов в архив и пока запущен киоск; спрашивает логин и пароль оператора.\n"
    "          Предупреждает об именах, которые не помещаются в строку бюллетеня или\n"
    "          результатов: киоск покажет их мельче.\n"
    "\n"
    "Общие выборы (киоску задан сервер, urna-operator server set): export читает списки с\n"
    "сервера так же, как их читает киоск, под учётной записью киоска, без пароля оператора;\n"
    "import записывает все списки файла на сервер одной транзакцией и обнуляет их счета, если на\n"
    "сервере ещё никто не отметился и нет голосов. Логин и пароль оператора проверяет сервер;\n"
    "киоски закрывать не нужно: каждый возьмёт новые списки перед следующим бюллетенем.\n"
    "\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 ошибка в файле или отказ, 2 неверный вызов.\n";

// New lists zero their posts' counts, and the markers of those who voted would keep them from
// voting on the new lists: the election is archived first.
constexpr const char* kVotingUnderWay =
    "Голосование уже идёт: сначала urna-operator new-election --keep-lists.";

// Every post the file gives already holds exactly that list (a slot without a stored name differs
// from every name, "#" included).
bool sameAsStored(const ImportedLists& imported, const StoredLists& stored) {
    for (size_t post = 0; post < imported.size(); ++post) {
        // A post the file leaves out can't differ, since the import would not touch it. A file
        // that gives no post at all therefore counts as the same.
        if (!imported[post])
            continue;
        for (size_t slot = 0; slot < stored[post].size(); ++slot) {
            if (stored[post][slot] != (*imported[post])[slot])
                return false;
        }
    }
    return true;
}

// The outcome of an import whose lists are all stored already. It is a success, so repeating an
// import gives kExitOk.
int sayNothingChanged(const std::string& file, const std::string& where) {
    std::fprintf(stderr,
                 "Списки кандидатов из %s совпадают с записанными%s: ничего не изменено, счета "
                 "не обнулены\n",
                 file.c_str(), where.c_str());
    return kExitOk;
}

int exportLists(const std::string& exePath, const std::string& file) {
    // The lists are read and turned into CSV before writeSpreadsheetFile is called, so an Error
    // from the store leaves an existing file as it was.
    writeSpreadsheetFile(file, exportListsCsv(openElectionStore(exePath)->readStoredLists()),
                         "Списки кандидатов записаны в");
    return kExitOk;
}

// Goes from the cheapest check to the one that asks the operator: the file, the state of the
// kiosks and the election, the password, the comparison. The lists are stored only after all of
// them, in a single call.
int importLists(const std::string& exePath, const std::string& file, bool passwordFromStdin) {
    const std::optional<std::string> bytes = readSpreadsheetFile(kVerb, file);
    if (!bytes)
        return kExitProblem;
    const ListsCsv csv = parseListsCsv(*bytes);
    // Takes all the errors of the file together, and one of them is enough to refuse the whole
    // file. No part of a faulty file reaches the store.
    if (!spreadsheetFileIsSound(kVerb, file, csv.readAsCp1251, csv.errors))
        return kExitProblem;
    const std::unique_ptr<ElectionStore> store = openElectionStore(exePath);
    // Both refusals come before the sign-in, so that nobody is asked for a password for an import
    // that can't go ahead. The store object stays alive to the end of the function, since the
    // later steps and messages use it too.
    if (const std::optional<std::string> busy = store->keepKiosksOff())
        return refuse(kVerb, *busy);
    if (const std::optional<std::string> unfinished = store->newElectionUnfinished())
        return refuse(kVerb, *unfinished);
    if (!operatorSignsIn(*store, passwordFromStdin, kVerb))
        return kExitProblem;
    // Storing zeroes counts even where the names stay the same, so an identical file has to be
    // caught before it. One differing slot is enough to go on, and then every post in the file is
    // stored and zeroed, the unchanged ones too.
    if (sameAsStored(csv.lists, store->readStoredLists()))
        return sayNothingChanged(file, store->listsAtText());
    // Pointers into csv.lists, not copies, so csv must outlive the call below. A null pointer
    // stands for a post the file does not give: with only the first post in the file, lists holds
    // one pointer and five nulls.
    std::array<const CandidateList*, 6> lists{};
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i] = csv.lists[i] ? &*csv.lists[i] : nullptr;
    // False means that voting has begun. The store answers this in the same call that writes, so
    // there is no separate check here that could be out of date by the time of writing.
    if (!store->storeListsBeforeVoting(lists))
        return fail(kVerb, kVotingUnderWay);
    // Journalled only once the store has accepted the lists, with one entry for each post the file
    // gives. The value of a PostId serves as the index into the lists, so the two must keep the
    // same order.
    for (const PostId post : kPosts) {
        if (csv.lists[static_cast<size_t>(post)])
            journal::listStored(postInfo(post).tallySection);
    }
    std::fprintf(stderr, "Списки кандидатов загружены из %s%s:\n", file.c_str(),
                 store->listsToText().c_str());
    for (const PostId post : kPosts) {
        const auto& list = csv.lists[static_cast<size_t>(post)];
        if (!list)
            continue;
        // Counts the slots that hold a name: the comparison adds 1 for each name other than
        // kEmptySlot. A list of ten slots with three of them "#" gives 7.
        int candidates = 0;
        for (const std::string& name : *list)
            candidates += name != kEmptySlot;
        std::fprintf(stderr, "  %s: %s, счета обнулены\n", postTitle(post).c_str(),
                     countText(candidates, "кандидат", "кандидата", "кандидатов").c_str());
    }
    // Comes after the storing and leaves the exit code alone: a long name is a matter of display,
    // not a reason to refuse the list.
    for (const std::string& line : namesShownSmaller(kVerb, csv.lists))
        std::fprintf(stderr, "urna-operator %s: предупреждение: %s\n", kVerb, line.c_str());
    return kExitOk;
}

}  // namespace

// The 2 in the verb's definition is the number of operands, and the use of operands[0] and
// operands[1] below depends on beginVerb holding the call to it.
int runListsCommand(int argc, char** argv) {
    constexpr const char* kUsage = "ожидается lists export ФАЙЛ или lists import ФАЙЛ";
    Arguments arguments;
    std::string folder;
    if (const auto end =
            beginVerb(argc, argv, {kVerb, kHelp, {{"--password-stdin", false}}, 2, kUsage},
                      arguments, folder))
        return *end;
    const std::vector<std::string>& operands = arguments.operands;
    // Decided before any file or store is opened, so a misspelt subverb is a usage error and
    // touches nothing.
    if (operands[0] != "export" && operands[0] != "import")
        return usageError(kVerb, kUsage);
    // Both subverbs report their refusals through exit codes and let an Error from the store or
    // the file pass up to here, where it becomes a message under the verb's name.
    try {
        if (operands[0] == "export")
            return exportLists(kioskExePath(folder), operands[1]);
        // Only import signs the operator in, so only import is given the choice of reading the
        // password from standard input.
        return importLists(kioskExePath(folder), operands[1], arguments.has("--password-stdin"));
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
}

}  // namespace urna::tool
