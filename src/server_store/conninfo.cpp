/*
 * Turns libpq connection strings into name and value pairs that can be checked, cut down and named
 * in messages. parseConninfo yields the pairs, and serverHostsOf lines up the comma-separated
 * host, hostaddr and port lists by position for the checks and the labels; withHostsFrom writes
 * such servers back as lists. checkKioskConninfo refuses a password before it applies
 * checkServerHosts. Labels are built from hosts and ports alone, so they carry no password into a
 * message.
 */
#include "server_store/conninfo.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/error.h"
#include "server_store/libpq.h"

namespace urna::server {
namespace {

constexpr const char* kDefaultSocketFolder = "/var/run/postgresql";
constexpr const char* kDefaultPort = "5432";

// A variable set to "" counts as unset and gives the fallback.
std::string fromEnvironment(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

// The entries of a comma-separated list; none for "".
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> entries;
    if (list.empty())
        return entries;
    // The bound is <= so that an empty last entry is kept: "a," gives "a", then begin is 2, the
    // list's size, and "" is added. Positions must survive, since they pair a host with its port.
    for (size_t begin = 0; begin <= list.size();) {
        const size_t end = std::min(list.find(',', begin), list.size());
        entries.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return entries;
}

// Empty entries keep their commas, so {"", "5433"} becomes ",5433" and the port stays with the
// second server.
std::string join(const std::vector<std::string>& entries) {
    std::string list;
    for (size_t i = 0; i < entries.size(); ++i)
        list += (i == 0 ? "" : ",") + entries[i];
    return list;
}

std::string labelsOf(const std::vector<ServerHost>& hosts) {
    std::string labels;
    for (const ServerHost& host : hosts)
        labels += (labels.empty() ? "" : ", ") + hostLabel(host);
    return labels;
}

}  // namespace

bool isLocalServer(std::string_view host) {
    return host.empty() || host.starts_with("/") || host.starts_with("@") || host == "localhost" ||
           host == "127.0.0.1" || host == "::1";
}

// An option set to "" looks the same as one not set; a caller that must tell them apart walks the
// pairs itself.
std::string optionValue(const ConninfoOptions& options, std::string_view key) {
    for (const auto& [name, value] : options) {
        if (name == key)
            return value;
    }
    return {};
}

void wipePassword(ConninfoOptions& options) {
    for (auto& [name, value] : options) {
        // sodium_memzero is used because the compiler may not drop it, as it may a plain memset of
        // memory about to be freed. The value keeps its length, now filled with zeros.
        if (name == "password")
            sodium_memzero(value.data(), value.size());
    }
}

void setOption(ConninfoOptions& options, const std::string& key, std::string value) {
    for (auto& [name, current] : options) {
        if (name == key) {
            current = std::move(value);
            return;
        }
    }
    options.emplace_back(key, std::move(value));
}

ConninfoOptions parseConninfo(std::string_view conninfo) {
    char* error = nullptr;
    // libpq needs a terminating NUL, which a string_view does not promise.
    const std::string text(conninfo);
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> parsed(
        PQconninfoParse(text.c_str(), &error), PQconninfoFree);
    if (!parsed) {
        // libpq leaves error null when it ran out of memory.
        std::string cause = error ? error : "нет памяти";
        PQfreemem(error);
        while (!cause.empty() && (cause.back() == '\n' || cause.back() == ' '))
            cause.pop_back();
        throw Error("Строка подключения к серверу выборов неверна: " + cause);
    }
    ConninfoOptions options;
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        // libpq returns every option it knows, with a null value for those the string leaves out.
        if (option->val)
            options.emplace_back(option->keyword, option->val);
    }
    return options;
}

std::vector<ServerHost> serverHostsOf(const ConninfoOptions& options) {
    const std::vector<std::string> names = split(optionValue(options, "host"));
    const std::vector<std::string> addresses = split(optionValue(options, "hostaddr"));
    const std::vector<std::string> ports = split(optionValue(options, "port"));
    // The longest list sets the number of servers, and at least one is returned: "host=a,b
    // port=5433" gives two, both on port 5433.
    const size_t count = std::max({names.size(), addresses.size(), ports.size(), size_t{1}});
    std::vector<ServerHost> hosts(count);
    for (size_t i = 0; i < count; ++i) {
        if (i < names.size())
            hosts[i].host = names[i];
        if (i < addresses.size())
            hosts[i].hostaddr = addresses[i];
        // One port serves every host.
        if (ports.size() == 1)
            hosts[i].port = ports[0];
        else if (i < ports.size())
            hosts[i].port = ports[i];
    }
    return hosts;
}

std::string hostLabel(const ServerHost& host) {
    // The last choice is a temporary, so the whole expression yields one, and the reference keeps
    // it alive until the return.
    const std::string& name = !host.host.empty()       ? host.host
                              : !host.hostaddr.empty() ? host.hostaddr
                                                       : std::string(kDefaultSocketFolder);
    return name + ":" + (host.port.empty() ? std::string(kDefaultPort) : host.port);
}

// With servers a:1, b:2 and c:3 and first = 1, host becomes "b,c" and port "2,3". All three lists
// are rebuilt from the same servers, so their positions still agree.
ConninfoOptions withHostsFrom(ConninfoOptions options, const std::vector<ServerHost>& hosts,
                              size_t first) {
    std::vector<std::string> names, addresses, ports;
    for (size_t i = first; i < hosts.size(); ++i) {
        names.push_back(hosts[i].host);
        addresses.push_back(hosts[i].hostaddr);
        ports.push_back(hosts[i].port);
    }
    const auto anySet = [](const std::vector<std::string>& list) {
        return std::ranges::any_of(list, [](const std::string& entry) { return !entry.empty(); });
    };
    for (const auto& [key, list] : {std::pair{"host", &names}, std::pair{"hostaddr", &addresses},
                                    std::pair{"port", &ports}}) {
        if (anySet(*list))
            setOption(options, key, join(*list));
    }
    return options;
}

void checkServerHosts(const ConninfoOptions& options) {
    const std::vector<ServerHost> hosts = serverHostsOf(options);
    const bool remote = std::ranges::any_of(hosts, [](const ServerHost& host) {
        // Both fields must be local, because libpq connects to hostaddr when it is given:
        // "localhost" with a distant hostaddr is still remote. One remote server makes the rule
        // hold for the whole list.
        return !isLocalServer(host.host) || !isLocalServer(host.hostaddr);
    });
    if (remote && optionValue(options, "sslmode") != "verify-full") {
        throw Error(
            "Сервер выборов " + labelsOf(hosts) +
            " доступен по сети: укажите в строке подключения sslmode=verify-full (и sslrootcert, "
            "если сертификат сервера выдан не общеизвестным центром), чтобы киоск говорил только "
            "с настоящим сервером");
    }
    const std::string attributes = optionValue(options, "target_session_attrs");
    if (hosts.size() > 1 && attributes != "read-write") {
        throw Error(
            "Строка подключения называет несколько серверов выборов (" + labelsOf(hosts) + "): " +
            (attributes.empty() ? std::string("укажите в ней")
                                : "вместо target_session_attrs=" + attributes + " укажите") +
            " target_session_attrs=read-write, чтобы киоск записывал голоса только на "
            "основной сервер, а не на резервный, который только читает");
    }
}

void checkKioskConninfo(std::string_view conninfo) {
    const ConninfoOptions options = parseConninfo(conninfo);
    for (const auto& [name, value] : options) {
        // The name alone decides, so an empty password is refused too.
        if (name == "password") {
            throw Error(
                "Строка подключения к серверу выборов не должна содержать пароль: храните его в "
                "файле паролей PostgreSQL (~/.pgpass, права 0600) или используйте сертификат "
                "клиента");
        }
    }
    checkServerHosts(options);
}

std::string serverLabelOf(const ConninfoOptions& options) {
    ConninfoOptions named = options;
    // The defaults go into the copy before it is split, so PGPORT=5433 with "host=a,b" gives
    // "a:5433, b:5433". A hostaddr alone is enough to keep PGHOST out of the label.
    if (optionValue(options, "host").empty() && optionValue(options, "hostaddr").empty())
        setOption(named, "host", fromEnvironment("PGHOST", kDefaultSocketFolder));
    if (optionValue(options, "port").empty())
        setOption(named, "port", fromEnvironment("PGPORT", kDefaultPort));
    return labelsOf(serverHostsOf(named));
}

}  // namespace urna::server
