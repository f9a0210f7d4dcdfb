// What the verbs that change an election or read its check-ins ask first: the operator's login
// and password, which the election's store checks.
#pragma once

#include <optional>
#include <string>

#include "election/election_store.h"

namespace urna::tool {

// The login as the kiosk stores it, or nothing when windows-1251 cannot hold every character.
std::optional<std::string> loginInCp1251(const std::string& utf8);

struct TypedSignIn {
    std::string login;  // windows-1251
    std::string password;
};

// Asks for the operator's login and password: on the terminal with the password's echo off, or
// with passwordFromStdin the login on the first line of standard input and the password on the
// second. Nothing, with the reason printed, when they cannot be read or windows-1251 cannot hold
// the login.
std::optional<TypedSignIn> readOperatorSignIn(bool passwordFromStdin, const char* verb);

// Asks for the operator's login and password as readOperatorSignIn does and signs in to the
// store with them, journaling the answer. False, with the reason printed, when no sign-in is set,
// they cannot be read or the store refuses them. Raises urna::Error when the store cannot be
// asked.
bool operatorSignsIn(ElectionStore& store, bool passwordFromStdin, const char* verb);

// "urna-operator VERB: reason; ничего не изменено" on standard error; returns kExitProblem.
int refuse(const char* verb, const std::string& reason);

}  // namespace urna::tool
