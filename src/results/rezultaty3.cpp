/*
 * Gives the shared results page its last design, the one with a raised panel.
 */
#include "results/rezultaty3.h"

#include <QPushButton>

namespace urna {
namespace {

const ResultsPageDesign kDesign{
    ElectionPage::Page3, {"ResultForm3", "Результаты", {186, 118}, {544, 375}, {536, 341}},
    "ResBackPanel3",     Bevel::Raised,
    {205, 137},          "ResNextBtn3",
    "Закончить",         QRect(440, 304, 89, 25),
};

}  // namespace

TResultForm3::TResultForm3(WindowRegistry& windows) : ResultsPage(kDesign, windows) {
    onClick(*button(), [this] { ResNextBtn3Click(); });
}

void TResultForm3::ResNextBtn3Click() {
    // No page follows, so the result of Close decides nothing here.
    Close();
}

}  // namespace urna
