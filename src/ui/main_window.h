// The main window as the pages see it: the window the next voter finds in front, and the
// operator's session that the setup pages end.
#pragma once

#include "ui/form.h"

namespace urna {

class MainWindow : public Form {
public:
    using Form::Form;

    // Ends the operator's session: every setup page closes, storing what its close stores; then
    // the settings are closed to pupils until the next sign-in. A close that fails stops it there
    // and the session goes on. Returns whether it ended.
    virtual bool endOperatorSession() = 0;
};

}  // namespace urna
