#include "server_store/conninfo.h"

#include <cstdlib>
#include <memory>

#include "base/error.h"
#include "server_store/libpq.h"

namespace urna::server {
namespace {

std::string fromEnvironment(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

bool isLocalHost(std::string_view host) {
    return host.empty() || host.starts_with("/") || host.starts_with("@") || host == "localhost" ||
           host == "127.0.0.1" || host == "::1";
}

// Every host of a comma-separated host list, and of hostaddr.
std::vector<std::string> hostsOf(const ConninfoOptions& options) {
    std::vector<std::string> hosts;
    for (const char* key : {"host", "hostaddr"}) {
        const std::string list = optionValue(options, key);
        for (size_t begin = 0; begin <= list.size();) {
            size_t end = list.find(',', begin);
            if (end == std::string::npos)
                end = list.size();
            hosts.push_back(list.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    return hosts;
}

}  // namespace

std::string optionValue(const ConninfoOptions& options, std::string_view key) {
    for (const auto& [name, value] : options) {
        if (name == key)
            return value;
    }
    return {};
}

ConninfoOptions parseConninfo(std::string_view conninfo) {
    char* error = nullptr;
    const std::string text(conninfo);
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> parsed(
        PQconninfoParse(text.c_str(), &error), PQconninfoFree);
    if (!parsed) {
        std::string cause = error ? error : "нет памяти";
        PQfreemem(error);
        while (!cause.empty() && (cause.back() == '\n' || cause.back() == ' '))
            cause.pop_back();
        throw Error("Строка подключения к серверу выборов неверна: " + cause);
    }
    ConninfoOptions options;
    for (const PQconninfoOption* option = parsed.get(); option->keyword; ++option) {
        if (option->val)
            options.emplace_back(option->keyword, option->val);
    }
    return options;
}

void checkKioskConninfo(std::string_view conninfo) {
    const ConninfoOptions options = parseConninfo(conninfo);
    for (const auto& [name, value] : options) {
        if (name == "password") {
            throw Error(
                "Строка подключения к серверу выборов не должна содержать пароль: храните его в "
                "файле паролей PostgreSQL (~/.pgpass, права 0600) или используйте сертификат "
                "клиента");
        }
    }
    bool remote = false;
    for (const std::string& host : hostsOf(options))
        remote = remote || !isLocalHost(host);
    if (remote && optionValue(options, "sslmode") != "verify-full") {
        throw Error(
            "Сервер выборов " + serverLabelOf(options) +
            " доступен по сети: укажите в строке подключения sslmode=verify-full (и sslrootcert, "
            "если сертификат сервера выдан не общеизвестным центром), чтобы киоск говорил только "
            "с настоящим сервером");
    }
}

std::string serverLabelOf(const ConninfoOptions& options) {
    std::string host = optionValue(options, "host");
    if (host.empty())
        host = optionValue(options, "hostaddr");
    if (host.empty())
        host = fromEnvironment("PGHOST", "/var/run/postgresql");
    std::string port = optionValue(options, "port");
    if (port.empty())
        port = fromEnvironment("PGPORT", "5432");
    return host + ":" + port;
}

}  // namespace urna::server
