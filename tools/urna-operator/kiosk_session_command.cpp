// urna-operator kiosk session install: the computer logs the kiosk user in to the kiosk session
// at once (LightDM), and its X server keeps the keys that would leave the session to itself.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "command_line.h"
#include "kiosk_commands.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "kiosk session";
constexpr const char* kHelp =
    "Использование: urna-operator kiosk session install --kiosk ПАПКА [--user ИМЯ] [--root "
    "КОРЕНЬ]\n"
    "Настраивает компьютер киоска: при включении пользователь киоска входит сам, без пароля, в\n"
    "сеанс «Киоск urna», где работает только urna из ПАПКИ, а сочетания Ctrl+Alt+Backspace\n"
    "(закрыть X-сервер) и Ctrl+Alt+F1...F12 (консоль) не действуют. Записывает:\n"
    "  /etc/lightdm/lightdm.conf.d/50-urna-kiosk.conf  автоматический вход (LightDM)\n"
    "  /etc/X11/xorg.conf.d/50-urna-kiosk.conf         X-сервер без этих сочетаний\n"
    "  /etc/urna/kiosk-session.conf                    папка киоска для сеанса\n"
    "Запускайте от root. Действует со следующего запуска LightDM (перезагрузка или\n"
    "systemctl restart lightdm). Для GDM и других экранов входа см. README.\n"
    "\n"
    "  --kiosk ПАПКА  папка киоска, полный путь\n"
    "  --user ИМЯ     пользователь киоска (по умолчанию urna-kiosk)\n"
    "  --root КОРЕНЬ  записать файлы в КОРЕНЬ/etc/... (образ системы, проверка)\n"
    "  --help         эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 ошибка, 2 неверный вызов.\n";

constexpr const char* kDefaultUser = "urna-kiosk";
// The name of the session's desktop file in /usr/share/xsessions, without ".desktop".
constexpr const char* kSessionName = "urna-kiosk";

// The name goes into the file unescaped, so it must have passed isUserName: a line break in it
// would begin a setting of its own. The timeout of 0 logs the user in without a countdown.
std::string lightdmDropIn(const std::string& user) {
    return "# Written by urna-operator kiosk session install. The kiosk user logs in at once, "
           "with\n"
           "# no password, to the urna kiosk session; when that session ends (urna-operator kiosk\n"
           "# stop), LightDM shows its login screen and does not log the kiosk in again.\n"
           "[Seat:*]\n"
           "autologin-user=" +
           user +
           "\n"
           "autologin-user-timeout=0\n"
           "autologin-session=" +
           kSessionName + "\n";
}

constexpr const char* kXorgSnippet =
    "# Written by urna-operator kiosk session install. This computer's X server ignores\n"
    "# Ctrl+Alt+Backspace (which would end it) and Ctrl+Alt+F1...F12 (which would switch to a\n"
    "# virtual terminal's login), in the kiosk session and on the login screen alike.\n"
    "Section \"ServerFlags\"\n"
    "    Option \"DontZap\" \"true\"\n"
    "    Option \"DontVTSwitch\" \"true\"\n"
    "EndSection\n";

// Everything after "folder=" up to the line's end is the path, written without quotes. The caller
// therefore refuses folders with control characters, while spaces and Cyrillic letters go in as
// they are.
std::string sessionConf(const std::string& folder) {
    return "# Written by urna-operator kiosk session install: the kiosk folder that the urna "
           "kiosk\n"
           "# session runs urna from.\n"
           "folder=" +
           folder + "\n";
}

// A system user's name as adduser takes it: nothing that could end the line it is written on.
bool isUserName(const std::string& name) {
    // A leading "-" could be read as an option by commands that are given the name. The limit is
    // 32 bytes, counted before the characters are looked at.
    if (name.empty() || name.size() > 32 || name[0] == '-')
        return false;
    for (const char c : name) {
        // Only ASCII fits, and no capitals: "urna-kiosk" passes, "Kiosk" does not.
        const bool fits =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!fits)
            return false;
    }
    return true;
}

// Finds the bytes below 0x20, line breaks and tabs among them, and 0x7f.
bool hasControlCharacter(const std::string& text) {
    for (const char c : text) {
        // Without the cast, a signed char would make each byte of a Cyrillic letter negative,
        // hence below 0x20, and such folders would be refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// Makes the folder and those above it that are missing.
bool makeFolders(const std::string& path) {
    // Starts at 1 to skip the leading "/". For "/etc/urna" the first slash found is at 4, giving
    // "/etc"; the next search finds none, so substr takes the whole path, and the loop ends after
    // making that.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        // A folder that is already there is no failure, and its mode stays as it was. On a real
        // failure errno is left set for the caller's message.
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// The display manager the system starts, when it names one that is not LightDM.
std::optional<std::string> otherDisplayManager(const std::string& root) {
    // The file holds the path of a program: "/usr/sbin/gdm3" and a line break give "gdm3". A
    // missing or empty file gives nothing, and so no warning.
    const std::optional<std::string> named =
        readWholeFile(root + "/etc/X11/default-display-manager");
    if (!named)
        return std::nullopt;
    std::string program = *named;
    while (!program.empty() && (program.back() == '\n' || program.back() == ' '))
        program.pop_back();
    const size_t slash = program.rfind('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    if (name.empty() || name == "lightdm")
        return std::nullopt;
    return name;
}

// Searches the text of passwd under root instead of asking the system, so that it answers for an
// image too. Users known only from a network directory are not found; the result leads to no more
// than a warning.
bool userKnown(const std::string& root, const std::string& user) {
    const std::optional<std::string> passwd = readWholeFile(root + "/etc/passwd");
    if (!passwd)
        return false;
    // The colon makes it a match of the whole name: "urna" is not found in "urna-kiosk:x:...". The
    // first line has no line break before it, hence the separate starts_with.
    const std::string line = user + ":";
    return passwd->starts_with(line) || passwd->find("\n" + line) != std::string::npos;
}

// One file to be written, with its whole content ready beforehand. The path leaves out --root,
// which is put before it at the time of writing.
struct FileToWrite {
    std::string path;  // on the system, from "/"
    std::string bytes;
};

}  // namespace

// Checks every argument and the kiosk folder before the first write, so a bad call changes
// nothing. The checks after the writes only warn: the files are in place by then and the exit code
// stays kExitOk.
int runKioskSessionCommand(int argc, char** argv) {
    const std::optional<Arguments> parsed =
        parseArguments(argc, argv, 1, {kKioskOption, {"--root", true}, {"--user", true}}, kVerb);
    if (!parsed)
        return kExitUsage;
    if (parsed->help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parsed->operands.size() != 1 || parsed->operands[0] != "install")
        return usageError(kVerb, "ожидается kiosk session install");
    // Falls back only when the option was not given. An option given as empty stays empty, so
    // --user "" is refused by isUserName instead of meaning the default user.
    const auto value = [&](const char* name, const std::string& otherwise) {
        const auto it = parsed->values.find(name);
        return it == parsed->values.end() ? otherwise : it->second;
    };
    std::string folder = value(kKioskOption.name, "");
    if (folder.empty())
        return usageError(kVerb, "укажите папку киоска: --kiosk ПАПКА");
    // The folder is stored for a later session, where a relative path would depend on that
    // session's working directory.
    if (folder.front() != '/' || hasControlCharacter(folder))
        return usageError(kVerb,
                          "папка киоска — полный путь от /, без управляющих знаков: " + folder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string user = value("--user", kDefaultUser);
    if (!isUserName(user))
        return usageError(kVerb, "неподходящее имя пользователя: " + user);
    // "--root /" becomes an empty root, the same as no --root. Paths then begin with a single "/",
    // and the failure message below gives its hint about running as root.
    std::string root = value("--root", "");
    while (!root.empty() && root.back() == '/')
        root.pop_back();

    // The folder is looked for under root but stored without it: with --root /mnt and --kiosk
    // /srv/k this checks /mnt/srv/k, and the session file gets folder=/srv/k, the path as the
    // finished system will see it.
    if (!isFolder(root + folder))
        return fail(kVerb, "нет такой папки: " + root + folder +
                               " (создайте киоск: urna-operator kiosk create ПАПКА)");
    // The autologin last: a run that fails on the way leaves no autologin into a session that
    // would not know its folder or would leave the server's keys on.
    const std::vector<FileToWrite> files = {
        {"/etc/urna/kiosk-session.conf", sessionConf(folder)},
        {"/etc/X11/xorg.conf.d/50-urna-kiosk.conf", kXorgSnippet},
        {"/etc/lightdm/lightdm.conf.d/50-urna-kiosk.conf", lightdmDropIn(user)},
    };
    // Stops at the first failure and leaves the files already written. Running the command again
    // replaces each of them whole.
    for (const FileToWrite& file : files) {
        const std::string path = root + file.path;
        // The drop-in folders may not exist yet, so each file's parent is made first: for the
        // session file that is root + "/etc/urna".
        const std::string parent = path.substr(0, path.rfind('/'));
        if (!makeFolders(parent) || !replaceFileAtomically(path, file.bytes)) {
            return fail(kVerb, "не удалось записать " + path + ": " + std::strerror(errno) +
                                   (root.empty() ? " (запускайте команду от root)" : ""));
        }
        std::fprintf(stderr, "Записан %s\n", path.c_str());
    }
    // Not a failure, because the user can be created after these files are written.
    if (!userKnown(root, user)) {
        std::fprintf(stderr,
                     "Внимание: пользователя %s нет в %s/etc/passwd; его создаёт установка пакета "
                     "urna.\n",
                     user.c_str(), root.c_str());
    }
    if (const std::optional<std::string> other = otherDisplayManager(root)) {
        std::fprintf(stderr,
                     "Внимание: экран входа этого компьютера — %s, не LightDM: установите lightdm "
                     "(apt install lightdm) или настройте автоматический вход по README.\n",
                     other->c_str());
    }
    std::fprintf(stderr,
                 "Сеанс киоска (%s) начнётся при следующем запуске LightDM: перезагрузите "
                 "компьютер или выполните systemctl restart lightdm.\n",
                 user.c_str());
    return kExitOk;
}

}  // namespace urna::tool
