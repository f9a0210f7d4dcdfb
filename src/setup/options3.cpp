/*
 * Describes setup page 3 as a constant table for SetupPage; its bottom button ends the operator's
 * session instead of opening another page.
 */
#include "setup/options3.h"

#include "ui/main_window.h"
#include "ui/window_registry.h"

namespace urna {
namespace {

using enum EditorPart;

// The creation order is also the tab order, since relinkTabOrder walks the same steps: once fields
// are added, focus passes both count fields and their OK buttons before it reaches the name fields
// of either side.
const SetupPageDesign kDesign{
    ElectionPage::Page3,
    {"OptionsForm3", "Настройки", {261, 140}, {538, 375}, {530, 348}},
    false,
    "OpBackPanel3",
    {{
        // title, count field, count OK, editor panel, panel label, create button
        {{8, 8, 209, 20},
         {8, 40, 121, 21},
         {136, 38, 49, 27},
         {8, 72, 193, 233},
         {0, 0, 192, 13},
         {72, 312, 81, 25},
         false},
        {{264, 8, 195, 20},
         {264, 40, 121, 21},
         {392, 38, 49, 27},
         {264, 72, 193, 233},
         {0, 0, 187, 13},
         {392, 312, 81, 25},
         false},
    }},
    // Both count fields come before both editor panels.
    {{{Side::Left, Title},
      {Side::Right, Title},
      {Side::Left, Count},
      {Side::Right, Count},
      {Side::Left, Panel},
      {Side::Right, Panel},
      {Side::Left, CreateButton},
      {Side::Right, CreateButton}}},
    "OpShutDownBtn",
    "Завершить",
    {200, 312, 161, 25},
};

}  // namespace

TOptionsForm3::TOptionsForm3(WindowRegistry& windows) : SetupPage(kDesign, windows) {}

void TOptionsForm3::OpShutDownBtnClick() {
    // Does not call Close here, unlike the buttons of pages 1 and 2: the main window does the
    // closing, and SetupPage::closeRequested ends at the same call.
    windows().Index->endOperatorSession();
}

}  // namespace urna
