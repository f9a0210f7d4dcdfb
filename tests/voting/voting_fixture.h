// A kiosk with ballot pages, driven as a voter drives them, on the store the test runs on.
#pragma once

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/codec.h"
#include "election/catalogue.h"
#include "support/ballot_driver.h"
#include "support/test_election.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "ui/text.h"

namespace urna::test {

class Voting : public ::testing::TestWithParam<StoreKind> {
protected:
    // The voter at the running kiosk (a restart makes a new one).
    BallotDriver voter() { return BallotDriver(session.kiosk()); }
    QWidget* page(int n) { return voter().page(n); }
    QWidget* control(int n, const QString& name) { return voter().control(n, name); }
    QWidget* postPanel(PostId post) { return voter().postPanel(post); }
    QRadioButton* radio(PostId post, int slot) { return voter().radio(post, slot); }
    QLineEdit* nameField() { return voter().nameField(); }

    void checkIn(const QString& name) { voter().checkIn(name); }
    void select(PostId post, int slot) { voter().select(post, slot); }
    void vote(PostId post, int slot) { voter().vote(post, slot); }
    void forward(int n) { voter().forward(n); }
    void openVoting() { voter().openVoting(); }

    std::string file(const std::string& name) { return readFileBytes(session.dir().path(name)); }
    void putFile(const std::string& name, const std::string& utf8Bytes) {
        writeFileBytes(session.dir().path(name), utf8ToCp1251(utf8Bytes));
    }

    static int pageOf(PostId post) { return BallotDriver::pageOf(post); }

    bool onServer() const { return election.onServer(); }
    // Ballot page n's counts as the next run reads them, and as an earlier run left them.
    PageTallies storedCounts(int n) {
        return election.storedCounts(session.dir(), static_cast<ElectionPage>(n));
    }
    void putCounts(int n, const TallyList& left, const TallyList& right) {
        election.putCounts(session.dir(), static_cast<ElectionPage>(n), {left, right});
    }
    // Page n's lists as a setup page stores them (the posts' counts zeroed on the server).
    void putLists(int n, const CandidateList& left, const CandidateList& right) {
        election.putLists(session.dir(), static_cast<ElectionPage>(n), {&left, &right});
    }
    // Whether the name (UTF-8) checked in: a second kiosk's check-in of it is refused. It checks
    // the name in when it had not.
    bool checkedIn(const std::string& utf8Name) {
        return !election.openStore(session.dir())->checkIn(utf8Name).accepted;
    }

    TestElection election{GetParam()};
    KioskSession session{true, election.storeMaker()};
};

// The tally file text for two posts' ten counts each, as the ballot pages write it.
inline std::string tallyFile(const char* left, const std::array<int, 10>& leftCounts,
                             const char* right, const std::array<int, 10>& rightCounts) {
    std::string text;
    for (const auto& [section, counts] :
         {std::pair{left, leftCounts}, std::pair{right, rightCounts}}) {
        text += "[" + std::string(section) + "]\r\n";
        for (int k = 0; k < 10; ++k)
            text += "Ident" + std::to_string(k) + "=" + std::to_string(counts[k]) + "\r\n";
    }
    return text;
}

}  // namespace urna::test
