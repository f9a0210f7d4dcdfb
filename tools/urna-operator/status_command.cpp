// urna-operator status [--zero]: the election's state and every problem with its files.
#include <cstdio>
#include <string>

#include "base/codec.h"
#include "base/error.h"
#include "command_line.h"
#include "commands.h"
#include "election/election_state.h"
#include "name_check.h"
#include "operator_check.h"
#include "people_text.h"
#include "polls_text.h"
#include "stores/open_election_store.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "status";
constexpr const char* kHelp =
    "Использование: urna-operator status [--zero] [--password-stdin] [--kiosk ПАПКА]\n"
    "Показывает состояние выборов в папке киоска (по умолчанию в папке этой команды): шесть\n"
    "постов с кандидатами и голосами, сколько избирателей отметилось, сколько голосов подано за\n"
    "каждый пост, открыто ли голосование (и когда его открыли или окончили) и работает ли киоск.\n"
    "Проверяет файлы и называет каждую проблему с её файлом, постом и местом: счёт не число,\n"
    "голосов больше, чем отметившихся, голоса за пустое место, пост без списка кандидатов, нет\n"
    "файла (или на его месте папка), нет счетов, хотя избиратели отметились, строки, которых\n"
    "чтение не видит (метка BOM, не раздел и не ключ, раздел или ключ дважды), имена в UTF-8\n"
    "вместо windows-1251, временные файлы прерванной записи, права файлов, папка voters,\n"
    "незаконченный перенос в архив. Файл, который не читается, не мешает назвать остальные.\n"
    "Предупреждает об именах\n"
    "кандидатов, которые не помещаются в строку бюллетеня или результатов и показаны мельче.\n"
    "\n"
    "Общие выборы (киоску задан сервер, urna-operator server set): то же по данным сервера —\n"
    "кандидаты и голоса, отметившиеся избиратели, версия списков кандидатов; проверяются голоса "
    "за\n"
    "пустые места и голосов не больше, чем отметившихся. Сколько избирателей отметилось, сервер\n"
    "показывает только оператору, поэтому команда спрашивает его логин и пароль и входит на "
    "сервер\n"
    "под ними.\n"
    "\n"
    "  --zero            проверка перед началом голосования: все счета 0 и ни одной отметки\n"
    "  --password-stdin  (общие выборы) логин с первой строки стандартного ввода, пароль со "
    "второй\n"
    "  --kiosk ПАПКА     папка киоска\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 всё в порядке, 1 найдены проблемы, 2 неверный вызов.\n";

// Places that hold no candidate are skipped, but the others keep their own numbers, so a post with
// candidates in places 1 and 4 prints "1." and "4." with a gap. A count left on an empty place
// gets no line here; notZero looks at those places too.
void printPost(const PostState& post) {
    std::printf("\n%s\n", postTitle(post.post).c_str());
    if (!post.hasCandidates())
        std::printf("   список кандидатов не задан\n");
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Places are numbered from 1 for people, while the array starts at 0: place 1 is
        // slotStates[0]. The other loops over places do the same.
        const SlotState& s = post.slotStates[slot - 1];
        if (!s.isCandidate())
            continue;
        std::printf("  %2d. %s — %s\n", slot, candidateName(s).c_str(),
                    votesText(s.votes()).c_str());
    }
    // The cast makes the argument match %lld whatever integer type votes() returns.
    std::printf("   голосов за пост: %lld\n", static_cast<long long>(post.votes()));
}

// Names the kiosk shows smaller are no problem of the files: the status stays as it is.
void printNameWarnings(const ElectionState& state) {
    // Indexed by the numeric value of the post, which must stay below 6. A post missing from
    // state.posts leaves its entry without a value, which is different from a list of empty
    // places.
    std::array<std::optional<CandidateList>, 6> lists;
    for (const PostState& post : state.posts) {
        // emplace() first creates the list inside the optional, then the loop fills it through the
        // reference.
        CandidateList& list = lists[static_cast<size_t>(post.post)].emplace();
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const SlotState& s = post.slotStates[slot - 1];
            // An empty place gets the kEmptySlot marker instead of whatever name its state holds,
            // so each entry of the list is written and positions still match place numbers.
            list[slot - 1] = s.isCandidate() ? s.name : std::string(kEmptySlot);
        }
    }
    const std::vector<std::string> lines = namesShownSmaller(kVerb, lists);
    if (lines.empty())
        return;
    std::printf("Предупреждений: %zu\n", lines.size());
    for (const std::string& line : lines)
        std::printf("  - %s\n", line.c_str());
}

// The reasons the election is not ready for its first voter, beyond the problems.
std::vector<std::string> notZero(const ElectionState& state, const ElectionStore& store) {
    // Unlike printPost, this loop checks empty places as well, so a stray count cannot hide from
    // the zero check. With 2 votes at place 3, the reason ends in "место 3: счёт 2, а не 0". An
    // empty result means that no reason was found here; state.problems is judged separately by
    // show.
    std::vector<std::string> reasons;
    for (const PostState& post : state.posts) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const SlotState& s = post.slotStates[slot - 1];
            if (s.votes() != 0) {
                reasons.push_back(postTitle(post.post) + ", место " + std::to_string(slot) +
                                  ": счёт " + std::to_string(s.votes()) + ", а не 0");
            }
        }
    }
    if (state.voters > 0) {
        reasons.push_back(store.checkInsText(state.voters) +
                          ": начните новые выборы (urna-operator new-election)");
    }
    return reasons;
}

// Prints the report and returns the exit code. Without a roll only the turnout lines are left out;
// the number of checked-in voters comes from the state and still shows.
int show(const ElectionState& state, const std::optional<VoterRoll>& roll,
         const ElectionStore& store, bool zero) {
    std::printf("Папка киоска: %s\n", state.folder.c_str());
    for (const std::string& line : store.placeLines(state))
        std::printf("%s\n", line.c_str());
    std::printf("%s\n", pollsStatusText(state.polls).c_str());
    std::printf("Отметилось избирателей: %lld\n", static_cast<long long>(state.voters));
    if (roll) {
        for (const std::string& line : rollTurnoutLines(rollTurnout(*roll)))
            std::printf("%s\n", line.c_str());
    }
    for (const PostState& post : state.posts)
        printPost(post);

    std::printf("\n");
    if (state.problems.empty()) {
        std::printf("Проблем не найдено.\n");
    } else {
        std::printf("Найдено проблем: %zu\n", state.problems.size());
        for (const Problem& problem : state.problems)
            std::printf("  - %s\n", problem.message.c_str());
    }
    printNameWarnings(state);
    // Without --zero only the problems decide the exit code. Votes already cast are normal then,
    // and name warnings do not count in either mode.
    if (!zero)
        return state.problems.empty() ? kExitOk : kExitProblem;

    const std::vector<std::string> reasons = notZero(state, store);
    // Either kind of finding fails the check. If all counts are 0 but the state has one problem,
    // reasons is empty and the list holds just the line pointing to the problems above.
    if (!reasons.empty() || !state.problems.empty()) {
        std::printf("\nПроверка перед голосованием НЕ пройдена:\n");
        for (const std::string& reason : reasons)
            std::printf("  - %s\n", reason.c_str());
        if (!state.problems.empty())
            std::printf("  - есть проблемы, названные выше\n");
        return kExitProblem;
    }
    std::printf("\nПеред началом голосования, %s: все счета всех кандидатов равны 0, %s.\n",
                localTime(true).c_str(), store.checkInsText(0).c_str());
    return kExitOk;
}

// Sign-in has to come before the reads, because a store whose operatorReadsElection() is true
// needs the operator's login for them. If sign-in fails, nothing of the report is printed.
int run(const std::string& folder, const Arguments& arguments) {
    const std::unique_ptr<ElectionStore> store = openElectionStore(kioskExePath(folder));
    if (store->operatorReadsElection() &&
        !operatorSignsIn(*store, arguments.has("--password-stdin"), kVerb))
        return kExitProblem;
    // Read once and passed on as a constant, so the printed counts and the zero check rest on the
    // same data. An Error thrown here is not caught in this function: it ends the command in
    // runStatusCommand without a report.
    const ElectionState state = store->readElectionState();
    // A roll that cannot be read is one more problem: the rest of the status still shows.
    std::optional<VoterRoll> roll;
    // Kept until show has finished, so the message comes after the report.
    std::optional<std::string> rollError;
    try {
        roll = store->readRoll();
    } catch (const Error& error) {
        rollError = error.message();
    }
    const int status = show(state, roll, *store, arguments.has("--zero"));
    // A roll that was not read overrides the result of show: even kExitOk becomes kExitProblem.
    if (!rollError)
        return status;
    std::printf("Список избирателей не прочитан: %s\n", rollError->c_str());
    return kExitProblem;
}

}  // namespace

int runStatusCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    // A value from beginVerb is the finished exit code and ends the command here; otherwise
    // arguments and folder are filled in for run.
    if (const auto end =
            beginVerb(argc, argv, {kVerb, kHelp, {{"--zero", false}, {"--password-stdin", false}}},
                      arguments, folder))
        return *end;
    try {
        return run(folder, arguments);
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
}

}  // namespace urna::tool
