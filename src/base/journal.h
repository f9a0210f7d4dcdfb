// The journal of the day: one line per event on standard error, which the desktop session (or a
// service manager) keeps in the system journal. Every line reads "<program>: <event>", the event
// in English. No line holds a voter's name or anything of a vote: not the slot, not the candidate,
// not even that a vote was counted, since a count of those lines next to the results would tell
// who voted how.
#pragma once

#include <string>
#include <string_view>

namespace urna::journal {

// The program that writes the lines: "urna" unless set.
void setProgram(std::string_view name);

// One line: "<program>: <event>". Line breaks in event become " / ".
void write(std::string_view event);

// The kiosk's day.
void kioskStarted(const std::string& folder, bool onServer);
void kioskStopped();
void operatorSignIn(bool accepted);
void operatorSessionEnded();
// post is the post's section name ("Prezident"); a new list always starts its counts at zero.
void listStored(std::string_view post);
void idleReset(int minutes);
// In place of the check-in's refusal box, which names the voter.
inline constexpr std::string_view kNameHasVoted = "check-in refused: the name has voted";
inline constexpr std::string_view kNameNotOnRoll = "check-in refused: the name is not on the roll";
// The event of a box shown with this text (UTF-8). A marker file's name is a voter's name:
// whatever follows the voters folder in a path is left out.
std::string boxLine(bool error, std::string_view text);

// The election's own changes, by urna-operator.
void commandStarted(std::string_view verb);
void commandEnded(std::string_view verb, int exitStatus);
void operatorSignInChanged(bool firstOne);
void newElection(std::string_view archive);
void pollsOpened();
void pollsClosed();
// The voter roll stored (how many names, never which) or taken off.
void rollStored(size_t names);
void rollRemoved();

}  // namespace urna::journal
