// A candidate list whose names meet every way a name may be shown: in the window font, only at
// the end different from the next, smaller, and squeezed past reading.
#pragma once

#include <string>
#include <vector>

namespace urna::test {

enum class LongNameSlot { Fits = 1, FitsTwin = 2, Smaller = 3, Squeezed = 4, Short = 5 };

inline const std::vector<std::string> kLongNames{
    "Константинопольская Анна",
    "Константинопольская Алла",
    "Константинопольская Анна Александровна",
    "Мухаметзянова-Константинопольская Гульнара Ринатовна Ивановна",
    "Ли Ян",
};

}  // namespace urna::test
