// The drawing and the text measuring that need a QGuiApplication, done without a display.
#pragma once

#include <functional>

namespace urna::tool {

// Runs work with a QGuiApplication on the offscreen platform (the one already there, if any).
// Qt's own notes are kept off the output; its critical messages go to standard error under verb.
void withOffscreenGui(const char* verb, const std::function<void()>& work);

}  // namespace urna::tool
