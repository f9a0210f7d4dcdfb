// Renders each of the kiosk's ten windows to a PNG, for the README: urna-screens [FOLDER].
// Runs a kiosk in a scratch folder with a small sample election, offscreen unless told otherwise.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "base/codec.h"
#include "folder_store/folder_election.h"
#include "folder_store/page_files.h"
#include "shell/kiosk.h"
#include "ui/form.h"
#include "ui/look.h"
#include "voting/ballot_page.h"

namespace {

// Writes candidate names and vote counts for each page, two posts to a page, one for each side.
void storeSampleElection(const std::string& exePath) {
    using namespace urna;
    // One row per post, padded to ten slots; "#" marks a slot that gets no votes.
    const char* const names[6][10] = {
        {"Иванов Иван", "Петрова Анна", "Сидоров Пётр", "#", "#", "#", "#", "#", "#", "#"},
        {"Кузнецова Мария", "Смирнов Олег", "#", "#", "#", "#", "#", "#", "#", "#"},
        {"Волкова Ольга", "Зайцев Илья", "Орлова Вера", "#", "#", "#", "#", "#", "#", "#"},
        {"Морозов Денис", "Лебедева Юлия", "#", "#", "#", "#", "#", "#", "#", "#"},
        {"Новиков Артём", "Соколова Дарья", "#", "#", "#", "#", "#", "#", "#", "#"},
        {"Павлов Максим", "Фёдорова Ирина", "Попов Глеб", "#", "#", "#", "#", "#", "#", "#"},
    };
    for (const ElectionPage page : kPages) {
        PageCandidates lists;
        PageTallies counts{};
        for (const Side side : kSides) {
            // Page number 2 with side index 1 gives 2 * 1 + 1 = 3, the fourth row.
            const int post = 2 * (pageNumber(page) - 1) + sideIndex(side);
            for (int slot = 0; slot < kSlotCount; ++slot) {
                lists[sideIndex(side)][slot] = utf8ToCp1251(names[post][slot]);
                // The names are CP1251 by now, but "#" is the same byte in both encodings. Row 3,
                // slot 1 gets 7 + 3 + 3 = 13 votes; the step of 7 keeps candidates of one post
                // from tying.
                counts[sideIndex(side)][slot] =
                    lists[sideIndex(side)][slot] == "#" ? 0 : 7 * slot + post + 3;
            }
        }
        writePageCandidates(exePath, page, {&lists[0], &lists[1]});
        writePageTallies(exePath, page, counts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    urna::registerFontSubstitutes();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "docs/screens";
    QDir().mkpath(folder);

    // Declared before the kiosk so that it is destroyed after it: its destructor removes the
    // folder the kiosk works in.
    QTemporaryDir scratch;
    const std::string exePath = (scratch.path() + "/urna").toStdString();
    QDir(scratch.path()).mkdir("voters");
    storeSampleElection(exePath);

    urna::Kiosk kiosk(std::make_unique<urna::FolderElection>(exePath));
    kiosk.run();
    // Ballot page 1 as a voter finds it after checking in.
    kiosk.ballotPage(urna::ElectionPage::Page1).openPosts(0);  // a folder election: version 0
    kiosk.ballotPage(urna::ElectionPage::Page1).revealOpenPosts();
    for (urna::Form* window : kiosk.windows()) {
        window->Show();
        // Lets the events that showing the window has queued run before the window is grabbed.
        QApplication::processEvents();
        const QString file = folder + "/" + window->objectName() + ".png";
        // The object name is the file name, so each window needs its own. The first failed write
        // ends the run; pictures already written stay.
        if (!window->grab().save(file)) {
            std::fprintf(stderr, "urna-screens: cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
