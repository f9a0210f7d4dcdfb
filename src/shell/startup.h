// Program start-up and end.
#pragma once

#include <functional>
#include <string>

namespace urna {

class Kiosk;

// Creates the ten windows beside the running executable, shows the main window and runs the
// event loop until the program ends. Returns the process's exit code.
int runKiosk(int argc, char** argv);

// The same for the executable at exePath, in a running QApplication. A second kiosk on a folder
// that one already runs on says so (a line on standard error, a plain box) and returns 1 before it
// reads any file or creates a window.
int runKioskFrom(const std::string& exePath);

// Leaves what start-up need not wait for to the first moment the event loop is idle once the main
// window has been painted: the voters folder is read on a worker thread then, for the check-in's
// letter-case lookups (were the window never exposed, the first lookup that needs them reads it),
// and the ballot pages are painted ahead where nobody sees them, for the first voter's check-in.
// then, when given, runs after that work has been started and done on this thread.
void prepareAfterFirstIdle(Kiosk& kiosk, std::function<void()> then = {});

// The text of the box that turns away a second kiosk.
inline constexpr const char* kAlreadyRunningText = "Программа уже запущена из этой папки.";
// The text of the box that turns away a kiosk whose last election is half in the archive.
inline constexpr const char* kUnfinishedMoveText =
    "Перенос прошлых выборов в архив не закончен. Запустите «urna-operator new-election» ещё "
    "раз, затем снова программу.";

}  // namespace urna
