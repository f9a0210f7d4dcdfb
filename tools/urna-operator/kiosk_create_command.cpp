// urna-operator kiosk create: a new kiosk folder, whole or not at all. It is made under a
// temporary name beside the folder and renamed into place once the program, voters/ and the
// operator's sign-in are in it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "kiosk_commands.h"
#include "kiosk_program.h"
#include "sign_in_prompt.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "kiosk create";
constexpr Option kPasswordStdin{"--password-stdin", false};

constexpr const char* kHelp =
    "Использование: urna-operator kiosk create [--password-stdin] [ПАПКА]\n"
    "Создаёт папку киоска ПАПКА (по умолчанию ~/urna-kiosk): копирует в неё программу urna,\n"
    "лежащую рядом с urna-operator (из пакета — /usr/lib/urna/urna), создаёт папку voters\n"
    "и задаёт вход оператора, спрашивая логин, затем дважды пароль, как urna-operator без\n"
    "команды. Все данные выборов будут лежать в этой папке, рядом с программой.\n"
    "\n"
    "ПАПКА должна быть новой или пустой; папку с файлами команда не трогает. Если что-то не\n"
    "удалось, папки киоска не остаётся вовсе (пустая папка остаётся пустой).\n"
    "\n"
    "  --password-stdin  читать логин (строка 1) и пароль (строка 2) со стандартного ввода\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 отказ или ошибка, 2 неверный вызов.\n";

// Why the folder cannot become a kiosk folder, or nothing when it can: it is new, or an empty
// folder.
std::optional<std::string> whyNotAKioskFolder(const std::string& folder, bool& exists) {
    struct stat st {};
    exists = lstat(folder.c_str(), &st) == 0;
    if (!exists) {
        if (errno != ENOENT)
            return "не удалось открыть " + folder + ": " + std::strerror(errno);
        const std::string parent = std::filesystem::path(folder).parent_path().string();
        if (!parent.empty() && !isFolder(parent))
            return "нет папки " + parent + ", в которой создаётся папка киоска";
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode))
        return folder + " уже есть, и это не папка";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return "не удалось открыть папку " + folder + ": " + std::strerror(errno);
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            empty = false;
    }
    closedir(dir);
    if (!empty) {
        const bool isKiosk = access((folder + "/urna").c_str(), F_OK) == 0 ||
                             isFolder(folder + "/" + std::string(kVotersFolderName));
        return (isKiosk ? "в " + folder + " уже есть киоск" : "папка " + folder + " не пуста") +
               ": киоск создаётся только в новой или пустой папке";
    }
    return std::nullopt;
}

void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The kiosk folder made whole under a temporary name beside folder; removed again when the
// creation fails before its rename.
class FolderUnderConstruction {
public:
    explicit FolderUnderConstruction(const std::string& folder) {
        const std::filesystem::path target(folder);
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw Error("не удалось создать папку рядом с " + folder + ": " + std::strerror(errno));
        m_path = pattern;
        // mkdtemp makes it the owner's only; a kiosk folder gets what mkdir would give it, the
        // set-group-ID bit of a shared parent included.
        const mode_t mask = umask(0);
        umask(mask);
        struct stat made {};
        const mode_t inherited = stat(m_path.c_str(), &made) == 0 ? made.st_mode & S_ISGID : 0;
        chmod(m_path.c_str(), (0777 & ~mask) | inherited);
    }
    ~FolderUnderConstruction() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    FolderUnderConstruction(const FolderUnderConstruction&) = delete;
    FolderUnderConstruction& operator=(const FolderUnderConstruction&) = delete;

    const std::string& path() const { return m_path; }
    // Renames it to folder, which is missing or an empty folder; then it is no longer removed.
    void finishAs(const std::string& folder, bool replacesAnEmptyFolder) {
        // The empty folder's owner and rights may have been chosen for the kiosk's user.
        if (replacesAnEmptyFolder) {
            struct stat st {};
            if (stat(folder.c_str(), &st) == 0) {
                if (chown(m_path.c_str(), st.st_uid, st.st_gid) != 0 && errno != EPERM)
                    throw Error("не удалось передать " + m_path + " владельцу папки " + folder +
                                ": " + std::strerror(errno));
                chmod(m_path.c_str(), st.st_mode & 07777);
            }
        }
        if (rename(m_path.c_str(), folder.c_str()) != 0) {
            const int error = errno;
            throw Error(error == ENOTEMPTY || error == EEXIST
                            ? "папка " + folder + " тем временем перестала быть пустой"
                            : "не удалось переименовать " + m_path + " в " + folder + ": " +
                                  std::strerror(error));
        }
        m_path.clear();
        syncFolder(std::filesystem::path(folder).parent_path().string());
    }

private:
    std::string m_path;
};

// The folder's full path, its last part as given: the temporary goes beside it, and "." or
// "kiosk/.." name the folder they lead to.
std::string fullFolderPath(const std::string& folder) {
    const std::filesystem::path path(folder);
    const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
    const std::string name = path.filename().string();
    char* full = realpath(name == "." || name == ".." ? folder.c_str() : parent.c_str(), nullptr);
    if (full == nullptr)
        return folder;
    std::string resolved = full;
    std::free(full);
    return name == "." || name == ".." ? resolved : resolved + (resolved == "/" ? "" : "/") + name;
}

int create(const std::string& given, bool passwordFromStdin) {
    bool exists = false;
    if (const std::optional<std::string> why = whyNotAKioskFolder(given, exists))
        return fail(kVerb, *why + "; ничего не изменено");
    const std::string folder = fullFolderPath(given);
    const std::optional<std::string> program = installedKioskProgram();
    if (!program) {
        return fail(kVerb, "рядом с urna-operator (" + ExtractFilePath(executablePath()) +
                               ") нет программы urna, которую можно скопировать");
    }
    if (!passwordFromStdin && !isatty(STDIN_FILENO))
        return fail(kVerb, "стандартный ввод не терминал: укажите --password-stdin");
    // Asked before anything is made: a sign-in typed wrong leaves no folder behind.
    std::fputs("Вход оператора нового киоска.\n", stderr);
    const std::optional<TypedSignIn> signIn = readNewSignIn(passwordFromStdin, false, kVerb);
    if (!signIn)
        return kExitProblem;

    // In a parent shared with its group (the kiosk user's home) the kiosk's user goes on with all
    // that is made here, the folder itself first.
    leaveTheGroupItsRights(std::filesystem::path(folder).parent_path().string() + "/");
    FolderUnderConstruction made(folder);
    copyKioskProgram(*program, made.path());
    const std::string exePath = kioskExePath(made.path() + "/");
    const std::string voters = made.path() + "/" + std::string(kVotersFolderName);
    if (mkdir(voters.c_str(), 0777) != 0)
        throw Error("не удалось создать папку " + voters + ": " + std::strerror(errno));
    storeOperatorSettings(operatorSettingsPath(exePath), signIn->login, signIn->password);
    syncFolder(made.path());
    made.finishAs(folder, exists);
    journal::operatorSignInChanged(true);

    std::fprintf(stderr, "Папка киоска создана: %s/\nПрограмма киоска: %s/urna\n", folder.c_str(),
                 folder.c_str());
    return kExitOk;
}

}  // namespace

int runKioskCreateCommand(int argc, char** argv) {
    return runOnKioskFolderOperand(
        argc, argv, {kVerb, kHelp, {kPasswordStdin}},
        [](const Arguments& arguments, const std::string& folder) {
            return create(folder, arguments.has(kPasswordStdin.name));
        },
        "; папка киоска не создана");
}

}  // namespace urna::tool
