// The messages of the shared election, in Russian. Each names the server by host and port.
#pragma once

#include <string>
#include <string_view>

namespace urna::server {

// The SQLSTATE the vote function raises when the lists changed since the ballot was labelled.
inline constexpr std::string_view kListsChangedState = "UL001";
// The SQLSTATE the check-in function raises once the polls are closed.
inline constexpr std::string_view kPollsClosedState = "UL002";

// The SQLSTATE of a write in a read-only transaction: a standby's answer.
inline constexpr std::string_view kReadOnlyState = "25006";

std::string unreachableMessage(std::string_view server, std::string_view cause);
std::string lostMessage(std::string_view server, std::string_view cause);
std::string noReplyMessage(std::string_view server);
// The cause of a connection that got no answer in time.
std::string noAnswerCause(int seconds);
std::string readOnlyMessage(std::string_view server);
std::string unencryptedMessage(std::string_view server);
std::string nulInTextMessage();
std::string unverifiedSignInMessage(std::string_view server);
std::string operatorOnlyMessage(std::string_view server);
// The message for a statement the server refused with this SQLSTATE and cause.
std::string refusalMessage(std::string_view server, std::string_view sqlState,
                           std::string_view cause);

}  // namespace urna::server
