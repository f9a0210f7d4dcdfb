#include "results/rezultaty2.h"

namespace urna {

TResultForm2::TResultForm2()
    : ResultsPage({"ResultForm2", "Результаты", {193, 112}, {544, 375}, {536, 341}}, ElectionPage::Page2) {}

}  // namespace urna
