// What the verbs that change an election ask first: that no kiosk runs on the folder (and none
// can start while they work), and the operator's login and password.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "folder_store/kiosk_lock.h"

namespace urna::tool {

// The login as the kiosk stores it, or nothing when windows-1251 cannot hold every character.
std::optional<std::string> loginInCp1251(const std::string& utf8);

// Takes the kiosk folder's lock for the rest of the command. Nothing, with the reason printed,
// while a kiosk runs on the folder or when the lock cannot be taken.
std::unique_ptr<KioskLock> lockKioskFolder(const std::string& exePath, const char* verb);

struct TypedSignIn {
    std::string login;  // windows-1251
    std::string password;
};

// Asks for the operator's login and password: on the terminal with the password's echo off, or
// with passwordFromStdin the login on the first line of standard input and the password on the
// second. Nothing, with the reason printed, when they cannot be read or windows-1251 cannot hold
// the login.
std::optional<TypedSignIn> readOperatorSignIn(bool passwordFromStdin, const char* verb);

// Asks for the operator's login and password and checks them as the kiosk's sign-in does: on the
// terminal with the password's echo off, or with passwordFromStdin the login on the first line of
// standard input and the password on the second. False, with the reason printed, when they do not
// match or cannot be read.
bool operatorConfirms(const std::string& exePath, bool passwordFromStdin, const char* verb);

}  // namespace urna::tool
