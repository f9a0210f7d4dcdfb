// urna-operator roll import FILE / roll export FILE / roll off: the voter roll, and
// urna-operator voter NAME: whether a name has checked in.
#include <cstdio>
#include <string>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "commands.h"
#include "election/voter_roll.h"
#include "operator_check.h"
#include "people_text.h"
#include "spreadsheet_file.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kRollVerb = "roll";
constexpr const char* kRollHelp =
    "Использование: urna-operator roll import ФАЙЛ [--password-stdin] [--kiosk ПАПКА]\n"
    "               urna-operator roll export ФАЙЛ [--password-stdin] [--kiosk ПАПКА]\n"
    "               urna-operator roll off [--password-stdin] [--kiosk ПАПКА]\n"
    "Список избирателей: кто может голосовать. Пока он задан, киоск отмечает только имена из\n"
    "него (большие и малые буквы, пробелы по краям и двойные пробелы не различаются), а любое\n"
    "другое отклоняет: «Имени нет в списке избирателей. Проверьте, как оно написано.» Без\n"
    "списка киоск принимает любое имя. Новые выборы список сохраняют.\n"
    "\n"
    "  import  записывает список из ФАЙЛА CSV (UTF-8 или windows-1251, столбцы через «,» или\n"
    "          «;»): в строке имя и, если нужно, класс; первая строка name,class (или имя,класс)\n"
    "          — заголовок. Одно имя дважды, лишний столбец и пустое имя — ошибки, и тогда\n"
    "          ничего не записано. Можно и во время голосования: новый список действует со\n"
    "          следующего имени.\n"
    "  export  записывает список в ФАЙЛ («-» — на стандартный вывод)\n"
    "  off     снимает список: киоск снова принимает любое имя\n"
    "\n"
    "Каждая команда спрашивает логин и пароль оператора. На общих выборах список хранит сервер.\n"
    "\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 ошибка в файле или отказ, 2 неверный вызов.\n";

constexpr const char* kVoterVerb = "voter";
constexpr const char* kVoterHelp =
    "Использование: urna-operator voter ИМЯ [--password-stdin] [--kiosk ПАПКА]\n"
    "Говорит, отметилось ли это имя на киоске (большие и малые буквы не различаются; по списку\n"
    "избирателей, если он задан, и пробелы — так же, как при отметке), чтобы комиссия могла\n"
    "ответить ученику, который говорит, что не смог проголосовать. Спрашивает логин и пароль\n"
    "оператора: ответ говорит, кто голосовал.\n"
    "\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 ответ дан, 1 имени нет в списке избирателей или ошибка, 2 неверный вызов.\n";

// The whole file is read and checked before the password is asked for, and the sign-in comes
// before the store is changed. A file with an error therefore leaves the stored roll alone and
// costs the operator no login.
int importRoll(ElectionStore& store, const std::string& file, bool passwordFromStdin) {
    const std::optional<std::string> bytes = readSpreadsheetFile(kRollVerb, file);
    if (!bytes)
        return kExitProblem;
    const RollCsv csv = parseRollCsv(*bytes);
    // One bad row refuses the whole file: the parsed voters are not stored in part.
    if (!spreadsheetFileIsSound(kRollVerb, file, csv.readAsCp1251, csv.errors))
        return kExitProblem;
    if (!operatorSignsIn(store, passwordFromStdin, kRollVerb))
        return kExitProblem;
    // The journal entry and the message follow the store call, so if storeRoll throws, neither of
    // them claims a new roll.
    store.storeRoll(csv.voters);
    journal::rollStored(csv.voters.size());
    // Used here just for its counts, the names on the roll and the classes; who has checked in
    // plays no part in the message.
    const RollTurnout turnout = rollTurnout(csv.voters);
    std::string classes;
    // The class is optional in the file. When no voter has one, this text stays empty and the
    // message ends after the number of names. The three words are the Russian plural forms for
    // one, few and many.
    if (!turnout.classes.empty())
        classes = ", " + countText(static_cast<int64_t>(turnout.classes.size()), "класс", "класса",
                                   "классов");
    std::fprintf(stderr, "Список избирателей загружен из %s: %s%s\n", file.c_str(),
                 countText(turnout.whole.onRoll, "имя", "имени", "имён").c_str(), classes.c_str());
    return kExitOk;
}

// The roll is read after the sign-in, and the file is written only when there is a roll, so a
// failed export leaves an earlier file as it was.
int exportRoll(ElectionStore& store, const std::string& file, bool passwordFromStdin) {
    if (!operatorSignsIn(store, passwordFromStdin, kRollVerb))
        return kExitProblem;
    const std::optional<VoterRoll> roll = store.readRoll();
    if (!roll)
        return fail(kRollVerb, "список избирателей не задан");
    writeSpreadsheetFile(file, rollCsv(*roll), "Список избирателей записан в");
    return kExitOk;
}

int removeRoll(ElectionStore& store, bool passwordFromStdin) {
    if (!operatorSignsIn(store, passwordFromStdin, kRollVerb))
        return kExitProblem;
    // std::nullopt means that no roll is set, and the kiosk then takes any name. An empty
    // VoterRoll is a different value: a roll with nobody on it.
    store.storeRoll(std::nullopt);
    journal::rollRemoved();
    std::fprintf(stderr, "Список избирателей снят: киоск принимает любое имя\n");
    return kExitOk;
}

}  // namespace

int runRollCommand(int argc, char** argv) {
    // Shared by beginVerb and the check below, so both refuse a wrong call in the same words.
    constexpr const char* kUsage = "ожидается roll import ФАЙЛ, roll export ФАЙЛ или roll off";
    Arguments arguments;
    std::string folder;
    if (const auto end =
            beginVerb(argc, argv, {kRollVerb, kRollHelp, {{"--password-stdin", false}}, 2, kUsage},
                      arguments, folder, 1))
        return *end;
    const std::vector<std::string>& operands = arguments.operands;
    // The word and the number of operands are tested together: "roll import" without a file and
    // "roll off" with one fit neither form and end in usageError. Past that check operands[1]
    // exists whenever off is false.
    const bool withFile =
        operands.size() == 2 && (operands[0] == "import" || operands[0] == "export");
    const bool off = operands.size() == 1 && operands[0] == "off";
    if (!withFile && !off)
        return usageError(kRollVerb, kUsage);
    const bool passwordFromStdin = arguments.has("--password-stdin");
    // The store is opened inside the try, so an Error from opening it, like one from the three
    // actions, becomes a message and an exit status.
    try {
        const std::unique_ptr<ElectionStore> store = openElectionStore(kioskExePath(folder));
        if (off)
            return removeRoll(*store, passwordFromStdin);
        if (operands[0] == "import")
            return importRoll(*store, operands[1], passwordFromStdin);
        // Only export can be left here, because the check above let no other word through.
        return exportRoll(*store, operands[1], passwordFromStdin);
    } catch (const Error& error) {
        return fail(kRollVerb, error.message());
    }
}

int runVoterCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    if (const auto end = beginVerb(
            argc, argv,
            {kVoterVerb, kVoterHelp, {{"--password-stdin", false}}, 1, "ожидается voter ИМЯ"},
            arguments, folder))
        return *end;
    const std::string& name = arguments.operands[0];
    try {
        const std::unique_ptr<ElectionStore> store = openElectionStore(kioskExePath(folder));
        // The sign-in must stay ahead of the lookup, since the answer tells whether a particular
        // person has voted.
        if (!operatorSignsIn(*store, arguments.has("--password-stdin"), kVoterVerb))
            return kExitProblem;
        const ElectionStore::VoterLookup lookup = store->lookUpVoter(name);
        // An empty onRoll has two meanings, and rollKept tells them apart: with a roll, the name
        // is not on it and the kiosk refuses it; without one, any name is accepted and the lookup
        // goes on to the check-in.
        if (lookup.rollKept && !lookup.onRoll) {
            std::printf("Имени «%s» нет в списке избирателей: киоск его не примет\n", name.c_str());
            return kExitProblem;
        }
        // The roll's own spelling is preferred to what was typed: for "анна" the answer may begin
        // «Анна» (9А), which shows the operator which entry matched. Without a roll the typed name
        // is repeated and there is no class.
        std::string who = "«" + (lookup.onRoll ? lookup.onRoll->name : name) + "»";
        if (lookup.onRoll && !lookup.onRoll->className.empty())
            who += " (" + lookup.onRoll->className + ")";
        // Both answers end with kExitOk, because the question was answered; a script has to read
        // the text to tell them apart.
        std::printf("%s: %s\n", who.c_str(), lookup.checkedIn ? "отметился" : "не отметился");
        return kExitOk;
    } catch (const Error& error) {
        return fail(kVoterVerb, error.message());
    }
}

}  // namespace urna::tool
