/*
 * Starts kiosks that share the test server's election and reads back both sides of it for
 * comparison. The server's side comes from its tables through admin SQL. The kiosk's side comes
 * from the texts of its widgets, gathered slot by slot from 1 to kSlotCount, so entry 0 of a
 * returned list is slot 1.
 */
#include "kiosks/kiosks_fixture.h"

#include <QRadioButton>

#include "results/results_page.h"
#include "server_store/server_election.h"
#include "ui/text.h"

namespace urna::test {

std::unique_ptr<KioskSession> KiosksOnServer::startKiosk() const {
    // Captured by copy, so the factory can still build a store after this method has returned.
    const std::string conninfo = kioskConninfo();
    return std::make_unique<KioskSession>(true, [conninfo](const std::string&) {
        return std::make_unique<server::ServerElection>(conninfo);
    });
}

int KiosksOnServer::serverCount(PostId post, int slot) {
    // The tables number a post one above its PostId value, while slots go in unchanged. A sum over
    // no rows is NULL, and coalesce makes it the 0 that stoi can read.
    const std::string count = adminSql(
        "SELECT coalesce(sum(count), 0) FROM urna.counters WHERE post = " +
        std::to_string(static_cast<int>(post) + 1) + " AND slot = " + std::to_string(slot));
    return std::stoi(count);
}

std::string KiosksOnServer::serverList(PostId post) {
    return adminSql("SELECT string_agg(name, '|' ORDER BY slot) FROM urna.lists WHERE post = " +
                    std::to_string(static_cast<int>(post) + 1));
}

namespace {

QStringList labelTexts(Kiosk& kiosk, PostId post, const char* prefix) {
    ResultsPage& page = kiosk.resultsPage(postInfo(post).page);
    QStringList texts;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        texts << named<QLabel>(&page, utf8(slotName(prefix, slot)))->text();
    return texts;
}

}  // namespace

QStringList resultsNames(Kiosk& kiosk, PostId post) {
    return labelTexts(kiosk, post, postInfo(post).resultsNamePrefix);
}

QStringList resultsCounts(Kiosk& kiosk, PostId post) {
    return labelTexts(kiosk, post, postInfo(post).resultsCountPrefix);
}

QStringList ballotNames(Kiosk& kiosk, PostId post) {
    BallotDriver voter(kiosk);
    QStringList texts;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        texts << voter.radio(post, slot)->text();
    return texts;
}

}  // namespace urna::test
