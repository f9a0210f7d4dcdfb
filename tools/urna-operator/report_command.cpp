// urna-operator report --pdf FILE [--csv FILE] [--title TEXT]: the results protocol.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/codec.h"
#include "base/csv.h"
#include "base/error.h"
#include "command_line.h"
#include "commands.h"
#include "election/election_state.h"
#include "offscreen_gui.h"
#include "operator_check.h"
#include "people_text.h"
#include "polls_text.h"
#include "protocol_pdf.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "report";
constexpr const char* kDefaultTitle = "Протокол итогов голосования";
constexpr const char* kZeroTitle = "Нулевой протокол";
constexpr const char* kHelp =
    "Использование: urna-operator report --pdf ФАЙЛ [--csv ФАЙЛ [--separator ';']] [--title "
    "ТЕКСТ]\n"
    "                                    [--kiosk ПАПКА] [--password-stdin]\n"
    "Составляет протокол итогов выборов: файлы читаются так же, как их читают страницы\n"
    "результатов. Счёт, который не число, останавливает отчёт с тем же сообщением, так что\n"
    "половины протокола не бывает. Имена избирателей в отчёт не входят: отметки только\n"
    "считаются. На каждой странице сказано, окончено ли голосование: пока оно открыто, это\n"
    "«Промежуточные итоги: голосование не окончено», потом «Голосование окончено» с датой и\n"
    "временем окончания.\n"
    "\n"
    "Общие выборы (киоску задан сервер, urna-operator server set): протокол по именам и счетам\n"
    "сервера, прочитанным в один момент. Сколько избирателей отметилось, сервер показывает только\n"
    "оператору, поэтому команда спрашивает его логин и пароль и входит на сервер под ними.\n"
    "\n"
    "  --pdf ФАЙЛ     протокол для печати и подписей: A4, по каждому посту кандидаты, голоса, "
    "доли,\n"
    "                 лидер или ничья, затем число отметившихся и строки для подписей комиссии\n"
    "  --csv ФАЙЛ     те же числа для таблиц: UTF-8, столбцы post, slot, candidate, votes,\n"
    "                 через запятую (RFC 4180); не тот же файл, что --pdf\n"
    "  --separator ';'  столбцы таблицы через точку с запятой: так её открывает по двойному\n"
    "                 щелчку таблица с русскими настройками (Excel); LibreOffice спросит сам\n"
    "  --title ТЕКСТ  заголовок протокола (по умолчанию «Протокол итогов голосования»; без\n"
    "                 голосов и отметок — «Нулевой протокол»)\n"
    "  --kiosk ПАПКА  папка киоска (по умолчанию папка этой команды)\n"
    "  --password-stdin  (общие выборы) логин с первой строки стандартного ввода, пароль со\n"
    "                 второй\n"
    "  --help         эта справка\n"
    "\n"
    "Проблемы, которые назвала бы urna-operator status, протокол перечисляет в разделе\n"
    "«Замечания» перед подписями.\n"
    "\n"
    "Код выхода: 0 отчёт записан, 1 ошибка или отчёт записан с замечаниями, 2 неверный вызов.\n";

// Writes one row per candidate under a header, posts in the state's order and slots from 1 up.
// Slots without a candidate are left out, so the numbers may jump: with candidates in slots 1 and
// 3 alone, the rows say 1 and 3.
std::string resultsCsv(const ElectionState& state, char separator) {
    // The byte order mark has to be the first thing in the file: spreadsheet programs such as
    // Excel use it to recognise UTF-8.
    std::string csv =
        std::string(kUtf8Bom) + csvRecord({"post", "slot", "candidate", "votes"}, separator);
    for (const PostState& post : state.posts) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const SlotState& s = post.slotStates[slot - 1];
            if (s.isCandidate()) {
                // Names are held in windows-1251 and must be converted, since the file is UTF-8.
                // The separator has to be the one the header used, or the columns would not line
                // up.
                csv += csvRecord({postTitle(post.post), std::to_string(slot), cp1251ToUtf8(s.name),
                                  std::to_string(s.votes())},
                                 separator);
            }
        }
    }
    return csv;
}

// Turns a failed replacement into an exception, so writeReport stops there and does not print that
// the file was written.
void writeReportFile(const std::string& path, const std::string& bytes) {
    if (!replaceFileAtomically(path, bytes))
        throw unableToWriteError(path);
}

std::string renderPdf(const ElectionState& state, const ProtocolHeading& heading) {
    std::string pdf;
    // The lambda fills the local string by reference, so it has to have run by the time
    // withOffscreenGui returns.
    withOffscreenGui(kVerb, [&] { pdf = renderProtocolPdf(state, heading); });
    return pdf;
}

// Gives a comma when the option is absent. checkOptions has by then refused every value but ","
// and ";", so front() has a character to return; that check must stay ahead of this call.
char separatorOf(const Arguments& arguments) {
    const auto separator = arguments.values.find("--separator");
    return separator == arguments.values.end() ? ',' : separator->second.front();
}

// The two paths name one file: the same path however written, or a link to the same file.
bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    // Compares what the paths lead to, so it sees through links, but it needs files that exist.
    // For a report not yet written the error is dropped and the comparison by name below decides.
    std::error_code ignored;
    if (fs::equivalent(a, b, ignored))
        return true;
    // weakly_canonical resolves the part of a path that exists and normalises the rest, so files
    // still to be created can be compared: out/../a.pdf and a.pdf come out equal when out is an
    // ordinary folder. A path that cannot be resolved counts as different.
    std::error_code errorA, errorB;
    const fs::path fullA = fs::weakly_canonical(fs::absolute(a), errorA);
    const fs::path fullB = fs::weakly_canonical(fs::absolute(b), errorB);
    return !errorA && !errorB && fullA == fullB;
}

// Nothing when the options fit together; otherwise the exit status, the reason printed.
std::optional<int> checkOptions(const Arguments& arguments) {
    const auto& values = arguments.values;
    if (values.count("--pdf") == 0)
        return usageError(kVerb, "нужен --pdf ФАЙЛ");
    const auto csv = values.find("--csv");
    // With one file for both, the table would replace the protocol, because writeReport writes it
    // second.
    if (csv != values.end() && sameFile(values.at("--pdf"), csv->second))
        return usageError(kVerb, "--pdf и --csv называют один файл " + csv->second +
                                     ": протокол и таблицу пишут в разные файлы");
    if (const auto separator = values.find("--separator"); separator != values.end()) {
        if (separator->second != "," && separator->second != ";")
            return usageError(kVerb, "разделитель --separator: «,» или «;»");
        // A separator has no effect without a table, so the call is refused rather than the option
        // ignored.
        if (csv == values.end())
            return usageError(kVerb, "--separator задаёт разделитель таблицы: нужен и --csv ФАЙЛ");
    }
    return std::nullopt;
}

// The operator's sign-in file says nothing of the count, and a folder in the archive has none:
// status names those problems, the protocol leaves them out.
ElectionState withoutSignInProblems(ElectionState state) {
    std::erase_if(state.problems, [](const Problem& problem) {
        return problem.kind == Problem::Kind::SettingsMissing ||
               problem.kind == Problem::Kind::SettingsMode;
    });
    return state;
}

// Problems in the state do not stop the report: they are printed as warnings, the files are still
// written in full, and the exit status becomes kExitProblem.
int writeReport(const ElectionState& read, const std::optional<VoterRoll>& roll,
                const Arguments& arguments) {
    // The filter comes first, so the warnings, the PDF and the exit status all use the shortened
    // list: an election whose one problem is SettingsMissing prints no warning and ends with
    // kExitOk.
    const ElectionState state = withoutSignInProblems(read);
    for (const Problem& problem : state.problems) {
        std::fprintf(stderr, "urna-operator %s: предупреждение: %s\n", kVerb,
                     problem.message.c_str());
    }

    // Before the first voter the committee prints the protocol that shows the election empty.
    const auto title = arguments.values.find("--title");
    std::string titleText = title != arguments.values.end() ? title->second : kDefaultTitle;
    // For an untouched election no --title gives «Нулевой протокол», and --title Школа gives
    // «Нулевой протокол: Школа»; the default title is not appended. The inner brackets build a
    // std::string first, since two C strings cannot be added.
    if (state.untouched())
        titleText = title != arguments.values.end() ? kZeroTitle + (": " + titleText) : kZeroTitle;
    ProtocolHeading heading{
        titleText, localTime(true), state.folder, state.server, pollsProtocolMark(state.polls), {}};
    if (roll)
        heading.rollTurnout = rollTurnoutLines(rollTurnout(*roll));
    // Rendering ends before a file is touched, so an Error from it, such as a missing Cyrillic
    // font, leaves an earlier PDF and table as they were.
    const std::string pdf = renderPdf(state, heading);
    const std::string& pdfPath = arguments.values.at("--pdf");
    writeReportFile(pdfPath, pdf);
    std::fprintf(stderr, "Протокол записан в %s\n", pdfPath.c_str());
    if (const auto csv = arguments.values.find("--csv"); csv != arguments.values.end()) {
        writeReportFile(csv->second, resultsCsv(state, separatorOf(arguments)));
        std::fprintf(stderr, "Таблица записана в %s\n", csv->second.c_str());
    }
    if (!state.problems.empty()) {
        std::fprintf(stderr,
                     "urna-operator %s: найдено проблем: %zu; они названы в протоколе, в разделе "
                     "«Замечания»\n",
                     kVerb, state.problems.size());
        return kExitProblem;
    }
    return kExitOk;
}

int run(const std::string& folder, const Arguments& arguments) {
    const std::unique_ptr<ElectionStore> store = openElectionStore(kioskExePath(folder));
    // The counts as the results pages take them: the first text that is not a number stops it all.
    try {
        // Done ahead of the sign-in, so a count that is not a number ends the command before the
        // operator is asked for a password.
        store->checkCountsAsResultsRead();
    } catch (const Error& error) {
        // Prints two messages, the store's reason and then where to look. The status of the first
        // is dropped and that of the second returned.
        fail(kVerb, error.message());
        return fail(kVerb, "отчёт не составлен; urna-operator status назовёт файл, пост и место");
    }
    // The store decides whether a login is needed. Where it is, the sign-in has to come before
    // readElectionState, which reads with the operator's rights.
    if (store->operatorReadsElection() &&
        !operatorSignsIn(*store, arguments.has("--password-stdin"), kVerb))
        return kExitProblem;
    const ElectionState state = store->readElectionState();
    return writeReport(state, store->readRoll(), arguments);
}

}  // namespace

int runReportCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    if (const auto end = beginVerb(argc, argv,
                                   {kVerb,
                                    kHelp,
                                    {{"--pdf", true},
                                     {"--csv", true},
                                     {"--separator", true},
                                     {"--title", true},
                                     {"--password-stdin", false}}},
                                   arguments, folder))
        return *end;
    // The options are checked before the store is opened, so a wrong call ends without reading the
    // election.
    if (const auto end = checkOptions(arguments))
        return *end;
    try {
        return run(folder, arguments);
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
}

}  // namespace urna::tool
