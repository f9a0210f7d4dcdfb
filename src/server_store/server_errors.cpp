/*
 * Composes the Russian texts for failures of the shared election; the functions only build and
 * return strings and keep no state. refusalMessage picks a text by the SQLSTATE of a refused
 * statement, from the particular cases down to a general one, and reuses noReplyMessage for a
 * cancelled statement. Two private helpers supply the opening that names the server and the cause
 * at the end.
 */
#include "server_store/server_errors.h"

#include "base/error.h"
#include "server_store/server_connection.h"

namespace urna::server {
namespace {

std::string named(std::string_view server) {
    return "Сервер выборов " + std::string(server);
}

// An empty cause leaves the text as it is, without a dangling colon; text "A" with cause "B" gives
// "A: B".
std::string withCause(std::string text, std::string_view cause) {
    if (!cause.empty())
        text += ": " + std::string(cause);
    return text;
}

}  // namespace

std::string unreachableMessage(std::string_view server, std::string_view cause) {
    return withCause("Нет связи с сервером выборов " + std::string(server) +
                         ". Ничего не записано, попробуйте ещё раз",
                     cause);
}

std::string lostMessage(std::string_view server, std::string_view cause) {
    return withCause(named(server) + " прервал связь. Попробуйте ещё раз", cause);
}

// The seconds are computed from kReplyWait, so the text follows that constant; the integer
// division drops any part of a second.
std::string noReplyMessage(std::string_view server) {
    return named(server) + " не ответил за " + std::to_string(kReplyWait.count() / 1000) +
           " с. Попробуйте ещё раз";
}

// Lower case and no full stop, because withCause puts such a cause after a colon.
std::string noAnswerCause(int seconds) {
    return "сервер не ответил за " + std::to_string(seconds) + " с";
}

std::string readOnlyMessage(std::string_view server) {
    return named(server) +
           " только читает (это резервный сервер). Ничего не записано, попробуйте ещё раз: киоск "
           "подключится к основному";
}

std::string unencryptedMessage(std::string_view server) {
    return named(server) +
           " доступен по сети, а связь с ним не зашифрована: укажите sslmode=verify-full в строке "
           "подключения, в службе (service) или в PGSSLMODE";
}

std::string nulInTextMessage() {
    return "Текст содержит нулевой символ, сервер выборов его не примет";
}

std::string unverifiedSignInMessage(std::string_view server) {
    return named(server) +
           " пустил оператора, не проверив пароль: в pg_hba.conf для urna_operator нужен способ "
           "scram-sha-256";
}

std::string operatorOnlyMessage(std::string_view server) {
    return "Это может только оператор, вошедший на сервер выборов " + std::string(server);
}

std::string refusalMessage(std::string_view server, std::string_view sqlState,
                           std::string_view cause) {
    // Numeric value out of range: the user sees the same text as for an overflow found in the
    // program itself, without the server's name.
    if (sqlState == "22003")
        return integerOverflowError().message();
    if (sqlState == kListsChangedState) {
        return "Списки кандидатов на сервере выборов " + std::string(server) +
               " изменились. Голос не учтён: бюллетень обновлён, проголосуйте ещё раз";
    }
    // The server cancelled the statement, as it does when a statement timeout runs out, so this
    // reads like a missing reply.
    if (sqlState == "57014")
        return noReplyMessage(server);
    // No such function, table or schema: the server was not prepared.
    if (sqlState == "42883" || sqlState == "42P01" || sqlState == "3F000") {
        return named(server) + " не подготовлен к выборам: выполните «urna-operator server init»";
    }
    if (sqlState == "42501")
        return withCause(named(server) + " не разрешает это действие этой учётной записи", cause);
    // Any SQLSTATE without a branch above, kPollsClosedState among them, ends here, where the
    // server's cause is the only detail.
    return withCause(named(server) + " отказал", cause);
}

}  // namespace urna::server
