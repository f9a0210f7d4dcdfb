#include "base/journal.h"

#include <cstdio>

namespace urna::journal {
namespace {

// The name of the kiosk folder's voters folder, the one that holds a file per voter, named after
// the voter.
constexpr std::string_view kVotersFolderName = "voters";

std::string& program() {
    static std::string name = "urna";
    return name;
}

// A marker's path is the voters folder and the voter's name: only the folder stays. The causes
// that follow a quoted path hold no quote, so the name ends at the text's last quote.
std::string withoutMarkerNames(std::string_view text) {
    const std::string folder = "/" + std::string(kVotersFolderName) + "/";
    const size_t at = text.find(folder);
    if (at == std::string_view::npos)
        return std::string(text);
    const size_t nameStart = at + folder.size();
    const size_t quote = text.rfind('"');
    std::string kept(text.substr(0, nameStart));
    kept += "…";
    if (quote != std::string_view::npos && quote >= nameStart)
        kept += text.substr(quote);
    return kept;
}

}  // namespace

void setProgram(std::string_view name) {
    program() = std::string(name);
}

void write(std::string_view event) {
    std::string line = program() + ": ";
    for (size_t i = 0; i < event.size(); ++i) {
        if (event[i] == '\r' && i + 1 < event.size() && event[i + 1] == '\n')
            continue;
        if (event[i] == '\n' || event[i] == '\r')
            line += " / ";
        else
            line += event[i];
    }
    line += '\n';
    // One write, so that the lines of two threads or processes never mix.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void kioskStarted(const std::string& folder, bool onServer) {
    write("kiosk started in " + folder +
          (onServer ? " (the shared election on a server)" : " (the election in this folder)"));
}

void kioskStopped() {
    write("kiosk stopped");
}

void operatorSignIn(bool accepted) {
    write(accepted ? "operator sign-in accepted" : "operator sign-in failed");
}

void operatorSessionEnded() {
    write("operator session ended");
}

void listStored(std::string_view post) {
    write("list stored for " + std::string(post) + ", its counts zeroed");
}

void idleReset(int minutes) {
    write("ballot left open: reset for the next voter after " + std::to_string(minutes) +
          " minutes without input");
}

std::string boxLine(bool error, std::string_view text) {
    return (error ? "error box: " : "message box: ") + withoutMarkerNames(text);
}

void commandStarted(std::string_view verb) {
    write(std::string(verb) + " started");
}

void commandEnded(std::string_view verb, int exitStatus) {
    write(std::string(verb) + " ended, exit status " + std::to_string(exitStatus));
}

void operatorSignInChanged(bool firstOne) {
    write(firstOne ? "operator sign-in set" : "operator sign-in changed");
}

void newElection(std::string_view archive) {
    write("new election: the last one moved to " + std::string(archive));
}

void pollsOpened() {
    write("polls opened");
}

void pollsClosed() {
    write("polls closed");
}

void rollStored(size_t names) {
    write("voter roll stored: " + std::to_string(names) + " names");
}

void rollRemoved() {
    write("voter roll removed");
}

}  // namespace urna::journal
