// A kiosk's real windows, drawn offscreen, on a server's election, with voters at them: the eight
// kiosk tests run one of these per kiosk, each as its own process.
//
//   kiosk_driver CONNINFO VOTERS
//
// VOTERS has a line per voter: the choices the voter chooses for the six posts in catalogue order
// (0: the voter presses "Проголосовать" with none selected), then the name, e.g.
// "2 0 1 3 1 4 Иванов Иван". Each voter checks in, votes on every post and goes through the three
// pages to "Закончить голосование", as a voter does. A press that shows an error box (the server
// cannot be reached) is made again until it succeeds, as a voter would be told to. Prints, a line
// each and as it happens, what the kiosk acknowledged:
//   accepted N      the check-in of line N (from 1) was accepted and the ballot opened
//   refused N       the name of line N was turned away as having voted
//   vote N P S      line N's vote for post P (1 to 6), slot S, was counted: its panel hid
//   errors K        at the end: the error boxes shown, each followed by the press made again
// Exits 0 when every voter is through, 2 on a usage fault, 3 when a press fails for a minute.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "election/catalogue.h"
#include "election/server/server_election.h"
#include "shell/kiosk.h"
#include "support/ballot_driver.h"
#include "support/kiosk_dir.h"
#include "support/ui_driver.h"
#include "ui/look.h"

namespace urna::test {
namespace {

struct Voter {
    std::array<int, 6> choices{};
    QString name;
};

std::vector<Voter> readVoters(const char* path) {
    std::ifstream in(path);
    std::vector<Voter> voters;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Voter voter;
        for (int& slot : voter.choices)
            fields >> slot;
        std::string name;
        std::getline(fields >> std::ws, name);
        voter.name = QString::fromStdString(name);
        voters.push_back(voter);
    }
    return voters;
}

class Driver {
public:
    explicit Driver(Kiosk& kiosk) : m_voter(kiosk) {}

    // Presses (press) until done() holds; a press that shows an error box is made again.
    // Returns the texts of the boxes of the last press.
    std::vector<QString> pressUntil(const std::function<void()>& press,
                                    const std::function<bool()>& done) {
        QElapsedTimer waiting;
        waiting.start();
        for (;;) {
            press();
            std::vector<QString> texts = m_boxes.take();
            if (done())
                return texts;
            m_errors += static_cast<int>(texts.size());
            if (waiting.elapsed() > 60000) {
                std::fprintf(stderr, "kiosk_driver: a press fails for a minute: %s\n",
                             texts.empty() ? "(no box)" : texts.back().toStdString().c_str());
                std::exit(3);
            }
            QThread::msleep(20);
        }
    }

    void serve(int line, const Voter& voter) {
        bool refused = false;
        pressUntil(
            [&] {
                m_voter.openVoting();
                m_voter.checkIn(voter.name);
            },
            [&] {
                refused = !m_voter.page(1)->isVisible();
                return refused || m_voter.panelShown(PostId::Prezident);
            });
        say((refused ? "refused " : "accepted ") + std::to_string(line));
        if (refused)
            return;
        for (const ElectionPage page : kPages) {
            const int n = pageNumber(page);
            for (const Side side : kSides) {
                const PostId post = postAt(page, side);
                const int slot = voter.choices[static_cast<size_t>(post)];
                pressUntil([&] { m_voter.vote(post, slot); },
                           [&] { return !m_voter.panelShown(post); });
                if (slot > 0) {
                    say("vote " + std::to_string(line) + " " +
                        std::to_string(static_cast<int>(post) + 1) + " " + std::to_string(slot));
                }
            }
            pressUntil([&] { m_voter.forward(n); }, [&] { return !m_voter.page(n)->isVisible(); });
        }
    }

    void sayErrors() { say("errors " + std::to_string(m_errors)); }

private:
    static void say(const std::string& text) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }

    BallotDriver m_voter;
    BoxRecorder m_boxes;
    int m_errors = 0;
};

}  // namespace
}  // namespace urna::test

int main(int argc, char** argv) {
    using namespace urna;
    if (argc != 3) {
        std::fprintf(stderr, "usage: kiosk_driver CONNINFO VOTERS\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerFontSubstitutes();
    const std::vector<test::Voter> voters = test::readVoters(argv[2]);
    test::KioskDir dir;
    Kiosk kiosk(dir.exePath(), std::make_unique<server::ServerElection>(argv[1]));
    kiosk.run();
    test::Driver driver(kiosk);
    for (size_t i = 0; i < voters.size(); ++i)
        driver.serve(static_cast<int>(i) + 1, voters[i]);
    driver.sayErrors();
    return 0;
}
