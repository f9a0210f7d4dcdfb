// The six candidate lists as a UTF-8 CSV file with the columns post, slot and name, so that the
// election committee can prepare them in a spreadsheet. Export then import gives the same lists.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "election/catalogue.h"
#include "election/counts.h"

namespace urna {

// A new list for some posts (by PostId order); nothing for a post that keeps its list.
using ImportedLists = std::array<std::optional<CandidateList>, 6>;

// Every stored slot of every post, in post and slot order, of lists read from either store: a
// byte-order mark, the header row, then one row per slot.
std::string exportListsCsv(const StoredLists& lists);

struct ListsCsv {
    ImportedLists lists;
    std::vector<std::string> errors;  // one per bad row, "строка N: ...", in file order
    bool readAsCp1251 = false;        // the file was not UTF-8
};

// Checks the whole file: the header row, known posts only (by their name or identifier), slots 1
// to 10 given once each, names that windows-1251 can hold, on one line, that read back as written
// ("#" is an empty slot), no name twice on a post in any letter case. Blanks at the ends of a name
// are dropped. The slots a post's rows do not give are empty. The file may use ";" as its separator
// and be in windows-1251 when it is not valid UTF-8 (both as spreadsheets set to Russian write);
// rows of empty fields and empty fields at a row's end (a sheet wider than its table) are skipped,
// a fourth field with text in it is an error.
ListsCsv parseListsCsv(std::string_view bytes);

}  // namespace urna
