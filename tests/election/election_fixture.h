// Small elections written into a test's kiosk folder through the data layer, as the kiosk itself
// would leave them.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/codec.h"
#include "base/conversions.h"
#include "base/ini_file.h"
#include "election/catalogue.h"
#include "folder_store/operator_settings.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "support/kiosk_dir.h"

namespace urna::test {

// Stores the post's list as the setup page does: the names (UTF-8) in slots 1 on, "#" after them.
inline void storeList(const KioskDir& kiosk, PostId post, const std::vector<std::string>& names) {
    CandidateList list;
    list.fill(std::string(kEmptySlot));
    for (size_t i = 0; i < names.size(); ++i)
        list[i] = utf8ToCp1251(names[i]);
    const PostInfo& info = postInfo(post);
    std::array<const CandidateList*, 2> lists{nullptr, nullptr};
    lists[sideIndex(info.side)] = &list;
    writePageCandidates(kiosk.exePath(), info.page, lists);
}

// Stores the post's ten counts (the first ones given, the others 0) in its tally file.
inline void storeCounts(const KioskDir& kiosk, PostId post, const std::vector<int32_t>& counts) {
    const PostInfo& info = postInfo(post);
    IniFile file(tallyFilePath(kiosk.exePath(), info.page));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const size_t i = static_cast<size_t>(slot - 1);
        file.WriteString(info.tallySection, slotKey(slot),
                         IntToStr(i < counts.size() ? counts[i] : 0));
    }
    file.release();
}

// Gives every post a list of one name and its counts at 0: no post is left with blank buttons
// on the ballot, no page without its counts.
inline void listAndZeroEveryPost(const KioskDir& kiosk) {
    for (const PostId post : {PostId::Prezident, PostId::MinObr, PostId::Mculture, PostId::Fculture,
                              PostId::Obp, PostId::Kraeved}) {
        storeList(kiosk, post, {"Кандидат Один"});
        storeCounts(kiosk, post, {0});
    }
}

// Checks in voters "Избиратель 1" ... "Избиратель n".
inline void checkIn(const KioskDir& kiosk, int voters) {
    for (int n = 1; n <= voters; ++n)
        writeVoterMarker(kiosk.exePath(), "Избиратель " + std::to_string(n));
}

inline constexpr const char* kLogin = "admin";
inline constexpr const char* kPassword = "secret";
// What --password-stdin reads for the right sign-in.
inline const std::string kSignInLines = std::string(kLogin) + "\n" + kPassword + "\n";

// Every file under folder, subfolders included, by its path relative to folder, with its bytes.
inline std::map<std::string, std::string> filesUnder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                readFileBytes(entry.path().string());
    }
    return files;
}

// A Unix time as urna-operator shows it to people: "22.12.2026 18:40", local time.
inline std::string localTimeOf(int64_t unixTime) {
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return text;
}

inline void setSignIn(const KioskDir& kiosk) {
    storeOperatorSettings(operatorSettingsPath(kiosk.exePath()), kLogin, kPassword);
}

}  // namespace urna::test
