// Results page 1.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm1 : public ResultsPage {
    Q_OBJECT

public:
    TResultForm1();
};

}  // namespace urna
