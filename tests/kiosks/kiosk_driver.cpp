// A kiosk's real windows, drawn offscreen, on a server's election, with voters at them: the eight
// kiosk tests run one of these per kiosk, each as its own process.
//
//   kiosk_driver [--give-up-after SECONDS] [--wait-at LINE] CONNINFO VOTERS
//
// VOTERS has a line per voter: the choices the voter chooses for the six posts in catalogue order
// (0: the voter presses "Проголосовать" with none selected), then the name, e.g.
// "2 0 1 3 1 4 Иванов Иван". Each voter checks in, votes on every post and goes through the three
// pages to "Закончить голосование", as a voter does. A press that shows an error box (the server
// cannot be reached) is made again until it succeeds, as a voter would be told to. Every box is
// answered from the start, the kiosk's start-up included. Prints, a line each and as it happens,
// what the kiosk showed and acknowledged:
//   error TEXT      an error box was shown (at start-up, or at a press then made again)
//   accepted N      the check-in of line N (from 1) was accepted and the ballot opened
//   refused N       the name of line N was turned away as having voted
//   vote N P S      line N's vote for post P (1 to 6), slot S, was counted: its panel hid
// With --wait-at, the check-in of that line is followed by a read of a line from standard input
// (or its end) before the voter goes on, so that a test can act while the kiosk is mid-list.
// Exits 0 when every voter is through, 2 on a usage fault, 3 when a press fails for SECONDS
// (60 unless given).
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "election/catalogue.h"
#include "server_store/server_election.h"
#include "shell/kiosk.h"
#include "support/ballot_driver.h"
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

struct Options {
    int giveUpSeconds = 60;
    int waitAtLine = 0;  // none
    const char* conninfo = nullptr;
    const char* voters = nullptr;
};

std::optional<Options> readOptions(int argc, char** argv) {
    Options options;
    std::vector<const char*> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--give-up-after" || arg == "--wait-at") && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value <= 0 || value > 1000000)
                return std::nullopt;
            (arg == "--wait-at" ? options.waitAtLine : options.giveUpSeconds) =
                static_cast<int>(value);
        } else {
            operands.push_back(argv[i]);
        }
    }
    if (operands.size() != 2)
        return std::nullopt;
    options.conninfo = operands[0];
    options.voters = operands[1];
    return options;
}

void say(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// A press failed for too long. It unwinds to main, so that the kiosk and the application end as
// they do after the last voter (an exit from the middle would leave them for the leak checker).
struct GaveUp {};

class Driver {
public:
    // The recorder answers the boxes of the kiosk's start-up too, so it must exist before the
    // kiosk does.
    Driver(BoxRecorder& boxes, Kiosk& kiosk, const Options& options)
        : m_boxes(boxes), m_voter(kiosk), m_options(options) {
        sayErrors(m_boxes.take());
    }

    // Presses (press) until done() holds; a press that shows an error box is made again.
    void pressUntil(const std::function<void()>& press, const std::function<bool()>& done) {
        QElapsedTimer waiting;
        waiting.start();
        for (;;) {
            press();
            const std::vector<QString> texts = m_boxes.take();
            if (done())
                return;
            sayErrors(texts);
            if (waiting.elapsed() > m_options.giveUpSeconds * qint64{1000}) {
                std::fprintf(stderr, "kiosk_driver: a press fails for %d s: %s\n",
                             m_options.giveUpSeconds,
                             texts.empty() ? "(no box)" : texts.back().toStdString().c_str());
                throw GaveUp{};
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
        if (line == m_options.waitAtLine) {
            std::string word;
            std::getline(std::cin, word);
        }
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

private:
    static void sayErrors(const std::vector<QString>& texts) {
        for (const QString& text : texts)
            say("error " + text.simplified().toStdString());
    }

    BoxRecorder& m_boxes;
    BallotDriver m_voter;
    const Options& m_options;
};

}  // namespace
}  // namespace urna::test

int main(int argc, char** argv) {
    using namespace urna;
    const std::optional<test::Options> options = test::readOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: kiosk_driver [--give-up-after SECONDS] [--wait-at LINE] CONNINFO "
                     "VOTERS\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerFontSubstitutes();
    const std::vector<test::Voter> voters = test::readVoters(options->voters);
    test::BoxRecorder boxes;
    Kiosk kiosk(std::make_unique<server::ServerElection>(options->conninfo));
    kiosk.run();
    test::Driver driver(boxes, kiosk, *options);
    try {
        for (size_t i = 0; i < voters.size(); ++i)
            driver.serve(static_cast<int>(i) + 1, voters[i]);
    } catch (const test::GaveUp&) {
        return 3;
    }
    return 0;
}
