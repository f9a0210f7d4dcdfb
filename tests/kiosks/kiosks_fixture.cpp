#include "kiosks/kiosks_fixture.h"

#include <QLineEdit>
#include <QRadioButton>

#include "election/server/server_election.h"
#include "results/results_page.h"
#include "setup/setup_page.h"
#include "shell/main.h"
#include "ui/text.h"

namespace urna::test {

std::unique_ptr<KioskSession> KiosksOnServer::startKiosk() const {
    const std::string conninfo = kioskConninfo();
    return std::make_unique<KioskSession>(true, [conninfo](const std::string&) {
        return std::make_unique<server::ServerElection>(conninfo);
    });
}

int KiosksOnServer::serverCount(PostId post, int slot) {
    const std::string count = adminSql(
        "SELECT coalesce(sum(count), 0) FROM urna.counters WHERE post = " +
        std::to_string(static_cast<int>(post) + 1) + " AND slot = " + std::to_string(slot));
    return std::stoi(count);
}

std::string KiosksOnServer::serverList(PostId post) {
    return adminSql("SELECT string_agg(name, '|' ORDER BY slot) FROM urna.lists WHERE post = " +
                    std::to_string(static_cast<int>(post) + 1));
}

void signInOnMainWindow(Kiosk& kiosk, const QString& login, const QString& password) {
    typeInto(named<QLineEdit>(kiosk.Index, "InLogEdit"), login);
    typeInto(named<QLineEdit>(kiosk.Index, "InPassEdit"), password);
    click(widgetNamed(kiosk.Index, "InEnterBtn"));
}

void makeListOnSetupPage(Kiosk& kiosk, PostId post, const QStringList& names) {
    const PostInfo& info = postInfo(post);
    SetupPage& page = kiosk.setupPage(info.page);
    typeInto(named<QLineEdit>(&page, info.setupCountEdit), QString::number(names.size()));
    click(widgetNamed(&page, info.setupCountButton));
    for (int n = 1; n <= names.size(); ++n)
        typeInto(named<QLineEdit>(&page, utf8(slotName(info.setupFieldPrefix, n))), names[n - 1]);
    click(widgetNamed(&page, info.setupCreateButton));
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
