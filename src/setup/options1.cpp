/*
 * Describes setup page 1 as a constant table, from which SetupPage builds the window and both
 * editors, and moves on to page 2 when the bottom button is clicked.
 */
#include "setup/options1.h"

#include "ui/window_registry.h"

namespace urna {
namespace {

using enum EditorPart;

// The values are matched by position, so their order must follow the fields of the design structs.
// In both editors the last value is false: the panel shows from the start and the count step
// reveals its label.
const SetupPageDesign kDesign{
    ElectionPage::Page1,
    {"OptionsForm1", "Настройки", {225, 119}, {544, 375}, {536, 348}},
    false,
    "OpBackPanel1",
    {{
        // title, count field, count OK, editor panel, panel label, create button
        {{8, 8, 100, 20},
         {8, 40, 121, 21},
         {136, 38, 49, 27},
         {8, 64, 175, 233},
         {0, 0, 125, 13},
         {56, 304, 81, 25},
         false},
        {{296, 8, 196, 20},
         {296, 40, 121, 21},
         {424, 38, 49, 25},
         {296, 64, 195, 233},
         {0, 0, 194, 13},
         {416, 304, 75, 25},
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
    "OpNextBtn1",
    "Далее",
    {248, 304, 97, 25},
};

}  // namespace

TOptionsForm1::TOptionsForm1(WindowRegistry& windows) : SetupPage(kDesign, windows) {}

void TOptionsForm1::OpNextBtn1Click() {
    // If Close returns false, page 2 is not opened, so the operator does not move on from a page
    // that failed to close.
    if (Close())
        windows().setupPage(ElectionPage::Page2).Show();
}

}  // namespace urna
