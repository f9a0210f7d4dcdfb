// The committee's warning about candidates' names that their ballot or results page can show
// whole only in a smaller face (ui/name_face.h): the create step, and urna-operator's import and
// status, say it in the same words.
#pragma once

#include <string>
#include <vector>

#include "election/catalogue.h"

namespace urna {

// One line (UTF-8) for each name of the post's list that does not fit its row in the window font:
// the post, the slot, the name, where it does not fit and how it is shown. Measuring needs the
// application's fonts (a QGuiApplication, and registerFontSubstitutes()).
std::vector<std::string> nameWarnings(PostId post, const CandidateList& names);

}  // namespace urna
