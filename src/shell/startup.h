// Program start-up and end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace urna {

class IdleClock;
class IdleWatch;
class Kiosk;

// Creates the ten windows beside the running executable, shows the main window and runs the
// event loop until the program ends. Returns the process's exit code.
int runKiosk(int argc, char** argv);

// The same for the executable at exePath, in a running QApplication. A second kiosk on a folder
// that one already runs on, or a kiosk that cannot lock its folder at all, says so (a line on
// standard error, a plain box) and returns 1 before it reads any file or creates a window.
int runKioskFrom(const std::string& exePath);

// A kiosk started as invokedAs (argv[0]) through a link from another folder than exePath's says
// which folder its data would be in (a line on standard error, a plain box) and returns true; the
// kiosk does not start. Otherwise returns false at once.
bool refuseALinkedStart(const std::string& invokedAs, const std::string& exePath);

// What start-up need not wait for: a folder election's voters folder is read on a worker thread,
// for the check-in's letter-case lookups (were it never done, the first lookup that needs them
// reads it), and the ballot pages are painted ahead where nobody sees them, so that the first
// voter's check-in does not wait for either.
void prepareForTheFirstVoter(Kiosk& kiosk);
// Leaves that to the first moment the event loop is idle once the main window has been painted;
// then, when given, runs after it there.
void prepareAfterFirstIdle(Kiosk& kiosk, std::function<void()> then = {});

// A voter's turn left this long without a key press or a click in any window ends as "Закончить
// голосование" ends it, so that the next person at the kiosk finds no ballot open. Start-up runs
// the watch on the steady clock.
inline constexpr std::chrono::minutes kBallotIdleLimit{3};
std::unique_ptr<IdleWatch> watchForABallotLeftOpen(Kiosk& kiosk, IdleClock& clock);

// The text of the box that turns away a second kiosk.
inline constexpr const char* kAlreadyRunningText = "Программа уже запущена из этой папки.";
// The text of the box that turns away a kiosk that cannot lock its folder (UTF-8).
std::string notLockedText(const std::string& folder, const std::string& reason);
// The text of the box that turns away a kiosk whose last election is half in the archive.
inline constexpr const char* kUnfinishedMoveText =
    "Перенос прошлых выборов в архив не закончен. Запустите «urna-operator new-election» ещё "
    "раз, затем снова программу.";

}  // namespace urna
