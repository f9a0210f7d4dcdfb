// Setup page 2: the Minister of Culture and the Minister of Physical Culture.
#pragma once

#include "setup/setup_page.h"

namespace urna {

class TOptionsForm2 : public SetupPage {
    Q_OBJECT

public:
    explicit TOptionsForm2(WindowRegistry& windows);

    // "Далее": closes this page, then shows setup page 3.
    void OpNextBtn2Click();

protected:
    void bottomButtonClicked() override { OpNextBtn2Click(); }
};

}  // namespace urna
