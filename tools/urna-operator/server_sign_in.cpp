/*
 * Builds the election for a connection string, reads the operator's login and password, and lets
 * the server judge them. The caller receives the election only after acceptance; unreadable input
 * or a refusal destroys it and gives nullptr.
 */
#include "server_sign_in.h"

#include <sodium.h>

#include "base/journal.h"
#include "command_line.h"
#include "operator_check.h"

namespace urna::tool {

std::unique_ptr<server::ServerElection> signInToServer(const std::string& conninfo,
                                                       bool passwordFromStdin, const char* verb) {
    auto election = std::make_unique<server::ServerElection>(conninfo);
    std::optional<TypedSignIn> typed = readOperatorSignIn(passwordFromStdin, verb);
    if (!typed)
        return nullptr;
    // The connection keeps its own copy for the session; this one goes now, also on a failure.
    struct Wipe {
        std::string& text;
        ~Wipe() { sodium_memzero(text.data(), text.size()); }
    } wipe{typed->password};
    const bool accepted = election->signInOperator(typed->login, typed->password);
    // Written before the result is tested, so refused attempts reach the journal too. An exception
    // from signInOperator skips it, as no verdict exists then.
    journal::operatorSignIn(accepted);
    if (!accepted) {
        fail(verb, "сервер выборов " + election->serverLabel() +
                       " не принял логин или пароль оператора; ничего не изменено");
        return nullptr;
    }
    return election;
}

}  // namespace urna::tool
