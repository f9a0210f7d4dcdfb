/*
 * Gives the shared results page its first design and handles the button; the base class builds the
 * controls and fills in the votes.
 */
#include "results/rezultaty.h"

#include <QPushButton>

#include "ui/window_registry.h"

namespace urna {
namespace {

const ResultsPageDesign kDesign{
    ElectionPage::Page1,
    {"ResultForm1", "Результаты", {200, 116}, {544, 375}, {536, 341}},
    "ResBackPanel1",
    Bevel::None,
    {69, 137},
    "ResNextBtn1",
    "Далее",
    QRect(456, 312, 75, 25),
};

}  // namespace

TResultForm1::TResultForm1(WindowRegistry& windows) : ResultsPage(kDesign, windows) {
    onClick(*button(), [this] { ResNextBtn1Click(); });
}

void TResultForm1::ResNextBtn1Click() {
    // The second page shows only if this one did close.
    if (Close())
        windows().resultsPage(ElectionPage::Page2).Show();
}

}  // namespace urna
