#include "setup/options3.h"

namespace urna {

TOptionsForm3::TOptionsForm3()
    : SetupPage({"OptionsForm3", "Настройки", {261, 140}, {538, 375}, {530, 348}}, ElectionPage::Page3) {}

}  // namespace urna
