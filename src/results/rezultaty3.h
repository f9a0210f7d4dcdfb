// Results page 3.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm3 : public ResultsPage {
    Q_OBJECT

public:
    TResultForm3();
};

}  // namespace urna
