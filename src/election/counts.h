// The counts and names as a store reads them, before the pages make them their own: a slot's tally
// as stored (missing, a number, or a text that is not one) and the six posts' stored names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "election/catalogue.h"

namespace urna {

// The names stored for the six posts (by PostId order, slot n at n - 1), windows-1251; nothing for
// a slot without a stored name.
using StoredLists = std::array<std::array<std::optional<std::string>, kSlotCount>, 6>;

// What the tally file holds for one slot. A missing file, section or key counts as zero votes;
// a present text that is not an integer is reported by the reader. A file that is there but cannot
// be read raises "Cannot open file "%s". %s": it is not a file without votes.
struct TallyRead {
    enum class Kind { Missing, Number, Invalid };
    Kind kind = Kind::Missing;
    int32_t value = 0;  // the number, 0 unless kind is Number
    std::string text;   // the stored text when kind is Invalid
};
using PageTallyReads = std::array<std::array<TallyRead, kSlotCount>, 2>;

// Applies the reads to counts in file order and stops at the first invalid text, raising
// "'%s' is not a valid integer value": the slots before it hold their new counts, it and the later
// ones keep theirs.
void applyTalliesUntilInvalid(const PageTallyReads& reads, PageTallies& counts);

}  // namespace urna
