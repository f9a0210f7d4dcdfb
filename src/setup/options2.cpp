#include "setup/options2.h"

namespace urna {

TOptionsForm2::TOptionsForm2()
    : SetupPage({"OptionsForm2", "Настройки", {193, 108}, {545, 376}, {537, 342}}, ElectionPage::Page2) {}

}  // namespace urna
