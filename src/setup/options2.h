// Setup page 2.
#pragma once

#include "setup/setup_page.h"

namespace urna {

class TOptionsForm2 : public SetupPage {
    Q_OBJECT

public:
    TOptionsForm2();
};

}  // namespace urna
