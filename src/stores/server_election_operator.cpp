// What urna-operator's verbs ask of the shared election on its server. It lives beside the
// stores' common code because the election's state names the kiosk folder's settings file too.
#include "election/operator_wording.h"
#include "server_store/server_election.h"
#include "server_store/server_schema.h"
#include "stores/server_election_state.h"

namespace urna::server {

ElectionState ServerElection::readElectionState() {
    // The server:: qualifier is needed: inside this member the bare name would find the member
    // itself, which takes no arguments, and not the free function.
    return server::readElectionState(*this, m_exePath);
}

// The second argument is ignored here. The texts are built only after newElection returns, so an
// exception from it yields no result; an archive number of 3 appears both in the place ("archive 3
// on the server ...") and in the first Russian line.
ElectionStore::NewElection ServerElection::startNewElection(bool keepLists, std::string_view) {
    const int archive = newElection(keepLists);
    return {
        "archive " + std::to_string(archive) + " on the server " + serverLabel(),
        {"Прошлые выборы перенесены в архив №" + std::to_string(archive) + " на сервере выборов " +
             serverLabel() + ":",
         std::string("  счета, отметившиеся избиратели и списки кандидатов") +
             (keepLists ? " (списки оставлены и для новых выборов)" : "") + "; ничего не удалено",
         "Новые выборы: ни одного отметившегося избирателя, все счета равны 0."}};
}

// Does not say which election is current, only that the move was not left half done, and sends the
// operator to status to find out.
std::string ServerElection::newElectionFailedText() const {
    return "на сервере перенос делается одной транзакцией, целиком или никак: urna-operator "
           "status покажет, какие выборы там теперь";
}

std::string ServerElection::signInRefusedText() const {
    return "сервер выборов " + serverLabel() + " не принял логин или пароль оператора";
}

// The server name and lists version come from state, but the schema version and check-ins come
// from this object's own members, so the lines agree only when both describe the same snapshot.
std::vector<std::string> ServerElection::placeLines(const ElectionState& state) const {
    std::vector<std::string> lines{
        "Общие выборы на сервере: " + state.server, schemaVersionsText(m_snapshotSchemaVersion),
        "Версия списков кандидатов: " + listsVersionText(state.listsVersion)};
    // A login that checks in far more names than its kiosk's voters could is a stolen one.
    if (m_snapshotCheckIns.empty()) {
        lines.push_back(
            "Отметки по учётным записям киосков: ни одной учётной записи киоска не "
            "записано (urna-operator server init)");
    } else {
        lines.push_back("Отметки по учётным записям киосков:");
        // A login kiosk1 with 12 check-ins gives an indented "kiosk1 — 12".
        for (const auto& [login, checkIns] : m_snapshotCheckIns)
            lines.push_back("  " + login + " — " + std::to_string(checkIns));
    }
    return lines;
}

std::string ServerElection::checkInsText(int64_t voters) const {
    if (voters == 0)
        return "на сервере выборов " + serverLabel() + " не отметился ни один избиратель";
    // The three forms are those Russian takes after 1, 2 and 5; zero has had its own sentence
    // above.
    return "на сервере " + countText(voters, "отметившийся избиратель", "отметившихся избирателя",
                                     "отметившихся избирателей");
}

// The leading blank lets the text be appended to a phrase; this one says where the lists are,
// listsToText where they go.
std::string ServerElection::listsAtText() const {
    return " на сервере выборов " + serverLabel();
}

std::string ServerElection::listsToText() const {
    return " на сервер выборов " + serverLabel();
}

}  // namespace urna::server
