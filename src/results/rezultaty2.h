// Results page 2: the Minister of Culture and the Minister of Physical Culture.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm2 : public ResultsPage {
    Q_OBJECT

public:
    explicit TResultForm2(WindowRegistry& windows);

    void ResNextBtn2Click();
};

}  // namespace urna
