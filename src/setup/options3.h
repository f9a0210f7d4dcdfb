// Setup page 3: the Chair of Order and the Minister of Local History.
#pragma once

#include "setup/setup_page.h"

namespace urna {

class TOptionsForm3 : public SetupPage {
    Q_OBJECT

public:
    explicit TOptionsForm3(WindowRegistry& windows);

    // "Завершить": closes setup pages 1, 2 and 3 in this order, so that each stores its lists;
    // the first close that fails stops the rest. No window is shown. Once all three are closed the
    // operator's sign-in ends.
    void OpShutDownBtnClick();

protected:
    void bottomButtonClicked() override { OpShutDownBtnClick(); }
};

}  // namespace urna
