// Setup page 1: the President and the Minister of Education.
#pragma once

#include "setup/setup_page.h"

namespace urna {

class TOptionsForm1 : public SetupPage {
    Q_OBJECT

public:
    explicit TOptionsForm1(WindowRegistry& windows);

    // "Далее": closes this page, then shows setup page 2.
    void OpNextBtn1Click();

protected:
    void bottomButtonClicked() override { OpNextBtn1Click(); }
};

}  // namespace urna
