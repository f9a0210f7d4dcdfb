#include "server_sign_in.h"

#include <sodium.h>

#include "command_line.h"
#include "operator_check.h"

namespace urna::tool {

std::unique_ptr<server::ServerElection> signInToServer(const std::string& conninfo,
                                                       bool passwordFromStdin, const char* verb) {
    auto election = std::make_unique<server::ServerElection>(conninfo);
    std::optional<TypedSignIn> typed = readOperatorSignIn(passwordFromStdin, verb);
    if (!typed)
        return nullptr;
    const bool signedIn = election->signInOperator(typed->login, typed->password);
    sodium_memzero(typed->password.data(), typed->password.size());
    if (!signedIn) {
        fail(verb, "сервер выборов " + election->serverLabel() +
                       " не принял логин или пароль оператора; ничего не изменено");
        return nullptr;
    }
    return election;
}

}  // namespace urna::tool
