/*
 * Copies a page's stored tallies into its counters, the left post before the right, and throws at
 * the first invalid one.
 */
#include "election/counts.h"

#include "base/error.h"

namespace urna {

void applyTalliesUntilInvalid(const PageTallyReads& reads, PageTallies& counts) {
    for (const Side side : kSides) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const TallyRead& read = reads[sideIndex(side)][slot - 1];
            if (read.kind == TallyRead::Kind::Invalid)
                throw invalidIntegerError(read.text);
            // A missing tally carries 0 and overwrites the old count.
            counts[sideIndex(side)][slot - 1] = read.value;
        }
    }
}

}  // namespace urna
