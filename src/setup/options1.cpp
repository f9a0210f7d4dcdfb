#include "setup/options1.h"

namespace urna {

TOptionsForm1::TOptionsForm1()
    : SetupPage({"OptionsForm1", "Настройки", {225, 119}, {544, 375}, {536, 348}}, ElectionPage::Page1) {}

}  // namespace urna
