// urna-operator status [--zero]: the election's state and every problem with its files.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "election/codec.h"
#include "election/election_state.h"
#include "election/error.h"
#include "people_text.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "status";
constexpr const char* kHelp =
    "Использование: urna-operator status [--zero] [--kiosk ПАПКА]\n"
    "Показывает состояние выборов в папке киоска (по умолчанию в папке этой команды): шесть\n"
    "постов с кандидатами и голосами, сколько избирателей отметилось, сколько голосов подано за\n"
    "каждый пост и работает ли киоск. Проверяет файлы и называет каждую проблему с её файлом,\n"
    "постом и местом: счёт не число, голосов больше, чем отметившихся, временные файлы прерванной\n"
    "записи, права файлов, папка voters, незаконченный перенос в архив.\n"
    "\n"
    "  --zero         проверка перед началом голосования: все счета 0 и ни одной отметки\n"
    "  --kiosk ПАПКА  папка киоска\n"
    "  --help         эта справка\n"
    "\n"
    "Код выхода: 0 всё в порядке, 1 найдены проблемы, 2 неверный вызов.\n";

void printPost(const PostState& post) {
    std::printf("\n%s\n", postTitle(post.post).c_str());
    if (!post.hasCandidates())
        std::printf("   список кандидатов не задан\n");
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotState& s = post.slotStates[slot - 1];
        if (!s.isCandidate())
            continue;
        std::printf("  %2d. %s — %s\n", slot, candidateName(s).c_str(),
                    votesText(s.votes()).c_str());
    }
    std::printf("   голосов за пост: %lld\n", static_cast<long long>(post.votes()));
}

// The reasons the election is not ready for its first voter, beyond the problems.
std::vector<std::string> notZero(const ElectionState& state) {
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
        reasons.push_back("в папке избирателей " +
                          countText(state.voters, "отметка", "отметки", "отметок") +
                          ": начните новые выборы (urna-operator new-election)");
    }
    return reasons;
}

int run(const std::string& folder, bool zero) {
    const ElectionState state = readElectionState(kioskExePath(folder));
    std::printf("Папка киоска: %s\n", folder.c_str());
    std::printf("Киоск: %s\n", state.kioskRunning ? "работает" : "не запущен");
    std::printf("Отметились избирателей: %lld\n", static_cast<long long>(state.voters));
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
    if (!zero)
        return state.problems.empty() ? kExitOk : kExitProblem;

    const std::vector<std::string> reasons = notZero(state);
    if (!reasons.empty() || !state.problems.empty()) {
        std::printf("\nПроверка перед голосованием НЕ пройдена:\n");
        for (const std::string& reason : reasons)
            std::printf("  - %s\n", reason.c_str());
        if (!state.problems.empty())
            std::printf("  - есть проблемы, названные выше\n");
        return kExitProblem;
    }
    std::printf(
        "\nПеред началом голосования, %s: все счета всех кандидатов равны 0, в папке избирателей "
        "нет ни одной отметки.\n",
        localTime(true).c_str());
    return kExitOk;
}

}  // namespace

int runStatusCommand(int argc, char** argv) {
    Arguments arguments;
    std::string folder;
    if (const auto end =
            beginVerb(argc, argv, {kVerb, kHelp, {{"--zero", false}}}, arguments, folder))
        return *end;
    try {
        return run(folder, arguments.has("--zero"));
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
}

}  // namespace urna::tool
