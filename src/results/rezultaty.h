// Results page 1: the President and the Minister of Education.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm1 : public ResultsPage {
    Q_OBJECT

public:
    TResultForm1();

    void ResNextBtn1Click();
};

}  // namespace urna
