// The candidate lists' CSV file as the kiosk folder's candidate and tally files give and take it.
#pragma once

#include <string>
#include <string_view>

#include "election/candidate_lists_csv.h"

namespace urna {

// Every stored slot of every post, in post and slot order, as the ballot and results pages read
// the candidate files: a byte-order mark, the header row, then one row per slot.
std::string exportListsCsv(std::string_view exePath);

// Stores the lists page by page, as storing a created list does: each page's candidate file
// together with its tally file, in which the imported posts' counts become 0 (both are prepared
// before either is replaced). Raises "Unable to write to %s" on a refused write.
void storeImportedLists(std::string_view exePath, const ImportedLists& lists);

}  // namespace urna
