#include "results/rezultaty.h"

namespace urna {

TResultForm1::TResultForm1()
    : ResultsPage({"ResultForm1", "Результаты", {200, 116}, {544, 375}, {536, 341}}, ElectionPage::Page1) {}

}  // namespace urna
