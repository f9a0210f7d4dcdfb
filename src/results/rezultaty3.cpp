#include "results/rezultaty3.h"

namespace urna {

TResultForm3::TResultForm3()
    : ResultsPage({"ResultForm3", "Результаты", {186, 118}, {544, 375}, {536, 341}}, ElectionPage::Page3) {}

}  // namespace urna
