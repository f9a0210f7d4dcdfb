/*
 * Carries candidate lists between the kiosk folder's page files and their CSV form, importing page
 * by page, so a failure on a later page leaves the earlier pages already stored.
 */
#include "folder_store/folder_lists_csv.h"

#include "folder_store/page_files.h"

namespace urna {

std::string exportListsCsv(std::string_view exePath) {
    return exportListsCsv(readStoredLists(exePath));
}

void storeImportedLists(std::string_view exePath, const ImportedLists& lists) {
    auto listOf = [&](PostId post) {
        const auto& list = lists[static_cast<size_t>(post)];
        return list ? &*list : nullptr;
    };
    for (const ElectionPage page : kPages) {
        const auto [left, right] = postsOf(page);
        // A page with neither post imported is not written at all.
        if (listOf(left) || listOf(right))
            writePageListsZeroingTheirTallies(exePath, page, {listOf(left), listOf(right)});
    }
}

}  // namespace urna
