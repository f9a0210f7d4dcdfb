/*
 * Gives the shared results page its second design and handles the button; the base class builds
 * the controls and fills in the votes.
 */
#include "results/rezultaty2.h"

#include <QPushButton>

#include "ui/window_registry.h"

namespace urna {
namespace {

const ResultsPageDesign kDesign{
    ElectionPage::Page2,
    {"ResultForm2", "Результаты", {193, 112}, {544, 375}, {536, 341}},
    "ResBackPanel2",
    Bevel::None,
    {115, 138},
    "ResNextBtn2",
    "Далее",
    QRect(456, 312, 75, 25),
};

}  // namespace

TResultForm2::TResultForm2(WindowRegistry& windows) : ResultsPage(kDesign, windows) {
    onClick(*button(), [this] { ResNextBtn2Click(); });
}

void TResultForm2::ResNextBtn2Click() {
    // The third page shows only if this one did close.
    if (Close())
        windows().resultsPage(ElectionPage::Page3).Show();
}

}  // namespace urna
