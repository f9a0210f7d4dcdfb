// Kiosks whose real windows run in this process on the test server's election: each a kiosk
// folder of its own with a server::ServerElection on the test's database, the kiosk login's
// password taken from the test's password file.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "election/catalogue.h"
#include "server/server_fixture.h"
#include "support/ballot_driver.h"
#include "support/ui_driver.h"

namespace urna::test {

class KiosksOnServer : public ServerTest {
protected:
    // A kiosk started as start-up starts one with a server set.
    std::unique_ptr<KioskSession> startKiosk() const;

    // The server's count of the post's slot (0 when it has no counter).
    int serverCount(PostId post, int slot);
    // The post's stored names (UTF-8), "|" between them in slot order.
    std::string serverList(PostId post);
    std::string serverLabel() const {
        return testServer().socketFolder() + ":" + std::to_string(testServer().port());
    }
};

// The texts of a results page's ten name labels, or count labels, of a post.
QStringList resultsNames(Kiosk& kiosk, PostId post);
QStringList resultsCounts(Kiosk& kiosk, PostId post);
// The radio buttons' captions of a post on the ballot.
QStringList ballotNames(Kiosk& kiosk, PostId post);

}  // namespace urna::test
