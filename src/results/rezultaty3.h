// Results page 3: the Chair of Order and the Minister of Local History.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm3 : public ResultsPage {
    Q_OBJECT

public:
    explicit TResultForm3(WindowRegistry& windows);

    void ResNextBtn3Click();
};

}  // namespace urna
