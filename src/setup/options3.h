// Setup page 3.
#pragma once

#include "setup/setup_page.h"

namespace urna {

class TOptionsForm3 : public SetupPage {
    Q_OBJECT

public:
    TOptionsForm3();
};

}  // namespace urna
