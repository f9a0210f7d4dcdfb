/*
 * Stores a connection's password in the file libpq reads it from. storePassword finds the path,
 * reads the old text, has withPassword build the new one and replaces the file in one step. keysOf
 * reduces the connection options to host, port, database and user, and keyOfLine reads the same
 * four fields back from an existing line, so that the two can be compared.
 */
#include "password_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "base/atomic_file.h"
#include "base/error.h"
#include "command_line.h"

namespace urna::tool {
namespace {

// libpq's socket folder on Debian: a line for it is a line for "localhost".
constexpr std::string_view kDefaultSocketFolder = "/var/run/postgresql";

using Key = std::array<std::string, 4>;  // host, port, database, user

// An unset variable reads as empty, which the callers treat as not given.
std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An option as libpq takes it: from the string, else from its environment variable.
std::string effective(const server::ConninfoOptions& options, std::string_view key,
                      const char* variable) {
    const std::string value = server::optionValue(options, key);
    return value.empty() ? fromEnvironment(variable) : value;
}

std::string systemUser() {
    const passwd* user = getpwuid(geteuid());
    return user ? user->pw_name : "";
}

// Empty items are kept: "a,,b" gives three items and an empty list gives one empty item, so the
// result always has an element 0.
std::vector<std::string> commaList(const std::string& list) {
    std::vector<std::string> items;
    for (size_t begin = 0; begin <= list.size();) {
        const size_t end = std::min(list.find(',', begin), list.size());
        items.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

// The keys libpq looks up the password by, one for each host of the string.
std::vector<Key> keysOf(const server::ConninfoOptions& options) {
    std::string user = effective(options, "user", "PGUSER");
    if (user.empty())
        user = systemUser();
    std::string database = effective(options, "dbname", "PGDATABASE");
    // libpq's default database is the one named after the user.
    if (database.empty())
        database = user;
    std::vector<std::string> hosts = commaList(effective(options, "host", "PGHOST"));
    const std::vector<std::string> addresses = commaList(server::optionValue(options, "hostaddr"));
    // With only hostaddr given, hosts holds a single empty item. It is widened to one empty host
    // for each address, and the loop below fills them in.
    if (hosts.size() == 1 && hosts[0].empty() && addresses.size() > 1)
        hosts.resize(addresses.size());
    const std::vector<std::string> ports = commaList(effective(options, "port", "PGPORT"));
    std::vector<Key> keys;
    for (size_t i = 0; i < hosts.size(); ++i) {
        std::string host = hosts[i];
        // The host name wins over the address, as libpq looks the password up by name when it has
        // one.
        if (host.empty() && i < addresses.size())
            host = addresses[i];
        if (host.empty() || host == kDefaultSocketFolder)
            host = "localhost";
        // Ports pair with hosts by position, and a single port serves every host: hosts "a,b" with
        // port "5433" give a:5433 and b:5433.
        std::string port = ports.size() == hosts.size() ? ports[i] : ports[0];
        if (port.empty())
            port = "5432";
        keys.push_back({host, port, database, user});
    }
    return keys;
}

// Puts a backslash before a colon or a backslash, so that "a:b" is not read back as two fields.
std::string escaped(std::string_view field) {
    std::string out;
    for (const char c : field) {
        if (c == ':' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The first four fields of a line, unescaped; nothing for a comment or a line with fewer.
std::optional<Key> keyOfLine(std::string_view line) {
    if (line.starts_with('#'))
        return std::nullopt;
    // field counts the unescaped colons and the loop stops after the fourth, so the password is
    // never looked at: "h:5432:db:u:p" gives h, 5432, db and u.
    Key key;
    size_t field = 0;
    for (size_t i = 0; i < line.size() && field < key.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            key[field] += line[++i];
        else if (line[i] == ':')
            ++field;
        else
            key[field] += line[i];
    }
    if (field < key.size())
        return std::nullopt;
    return key;
}

}  // namespace

// Raises urna::Error only when neither the option nor the variable names a file and the user
// database gives no home folder.
std::string passwordFilePath(const server::ConninfoOptions& options) {
    const std::string path = effective(options, "passfile", "PGPASSFILE");
    if (!path.empty())
        return path;
    const passwd* user = getpwuid(geteuid());
    if (!user || !user->pw_dir || !*user->pw_dir)
        throw Error("не найдена домашняя папка пользователя для файла паролей ~/.pgpass");
    return std::string(user->pw_dir) + "/.pgpass";
}

std::string withPassword(std::string_view text, const server::ConninfoOptions& options,
                         std::string_view password) {
    const std::vector<Key> keys = keysOf(options);
    std::string out;
    for (const Key& key : keys) {
        for (const std::string& field : key)
            out += escaped(field) + ":";
        out += escaped(password) + "\n";
    }
    // Copies the old lines that stay. A last line without a line break gets one.
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        // The carriage return is dropped for the comparison only; a line that stays is copied with
        // it.
        std::string_view bare = line;
        if (bare.ends_with('\r'))
            bare.remove_suffix(1);
        const std::optional<Key> key = keyOfLine(bare);
        bool replaced = false;
        // The unescaped fields are compared, so a differently escaped line still matches. An
        // asterisk counts as a plain character here, so a general "*" line stays, below the new
        // ones.
        for (const Key& own : keys)
            replaced = replaced || key == own;
        if (!replaced)
            out += std::string(line) + "\n";
    }
    return out;
}

std::string storePassword(const server::ConninfoOptions& options, std::string_view password) {
    // The length 3 is given because the set contains a zero byte, which would otherwise end it.
    if (password.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw Error("пароль должен быть одной строкой");
    const std::string path = passwordFilePath(options);
    std::string old;
    if (const std::optional<std::string> bytes = readWholeFile(path)) {
        old = *bytes;
        // The write keeps the file's mode: a file that others could read is closed first.
        if (chmod(path.c_str(), 0600) != 0)
            throw Error("не удалось закрыть файл паролей " + path + ": " + std::strerror(errno));
    } else if (errno != ENOENT) {
        // Only a missing file counts as empty. Going on after another read error would replace the
        // file without its other lines.
        throw Error("не удалось прочесть файл паролей " + path + ": " + std::strerror(errno));
    }
    if (!replaceFileAtomically(path, withPassword(old, options, password), 0600))
        throw Error("не удалось записать файл паролей " + path + ": " + std::strerror(errno));
    return path;
}

}  // namespace urna::tool
