// Results page 2.
#pragma once

#include "results/results_page.h"

namespace urna {

class TResultForm2 : public ResultsPage {
    Q_OBJECT

public:
    TResultForm2();
};

}  // namespace urna
