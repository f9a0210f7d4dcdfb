/*
 * Describes setup page 2 as a constant table for SetupPage, and moves on to page 3 when the bottom
 * button is clicked.
 */
#include "setup/options2.h"

#include "ui/window_registry.h"

namespace urna {
namespace {

using enum EditorPart;

// The true after the form's sizes makes SetupPage paint the window black. The left editor hides
// its whole panel until the count step, while the right one shows the panel and hides its label,
// so the two sides look different at first.
const SetupPageDesign kDesign{
    ElectionPage::Page2,
    {"OptionsForm2", "Настройки", {193, 108}, {545, 376}, {537, 342}},
    true,
    "OpBackPanel2",
    {{
        // title, count field, count OK, editor panel, panel label, create button
        {{8, 8, 164, 20},
         {8, 40, 121, 21},
         {136, 38, 49, 27},
         {8, 72, 175, 233},
         {0, 0, 172, 13},
         {56, 312, 81, 25},
         true},
        {{264, 8, 203, 20},
         {264, 40, 121, 21},
         {392, 38, 49, 27},
         {264, 72, 195, 233},
         {0, 0, 195, 13},
         {416, 312, 81, 25},
         false},
    }},
    {{{Side::Left, Title},
      {Side::Right, Title},
      {Side::Left, Count},
      {Side::Left, Panel},
      {Side::Left, CreateButton},
      {Side::Right, Count},
      {Side::Right, Panel},
      {Side::Right, CreateButton}}},
    "OpNextBtn2",
    "Далее",
    {248, 312, 97, 25},
};

}  // namespace

TOptionsForm2::TOptionsForm2(WindowRegistry& windows) : SetupPage(kDesign, windows) {}

void TOptionsForm2::OpNextBtn2Click() {
    // Page 3 is shown only after this page has closed; a false from Close leaves the operator
    // here.
    if (Close())
        windows().setupPage(ElectionPage::Page3).Show();
}

}  // namespace urna
