// Results page 1: the President and the Minister of Education.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm1 : public ResultsPage {
    Q_OBJECT

public:
    explicit TResultForm1(WindowRegistry& windows);

    void ResNextBtn1Click();
};

}  // namespace urna
