// Setup page 1.
#pragma once

#include "setup/setup_page.h"

namespace urna {

class TOptionsForm1 : public SetupPage {
    Q_OBJECT

public:
    TOptionsForm1();
};

}  // namespace urna
