/*
 * Converts the six candidate lists to CSV rows and back. On the way in, readSpreadsheetCsv splits
 * the bytes into records, blank rows and surplus blank fields are dropped, the header is checked,
 * and then each row passes through postNamed, slotNumber and nameError before its name is stored
 * in windows-1251. A bad row adds a message and the loop goes on, so one pass reports the bad rows
 * together; a single error leaves the result without lists. Text stays UTF-8 until a name is
 * stored, and comparisons of posts, header and names use folded case.
 */
#include "election/candidate_lists_csv.h"

#include <algorithm>
#include <map>

#include "base/case_fold.h"
#include "base/codec.h"
#include "base/csv.h"
#include "base/error.h"
#include "election/election_state.h"

namespace urna {
namespace {

// Sets both the column order that parseListsCsv reads by index and the number of fields a row must
// have. The words must stay lower case, since isHeader folds only the file's side of the
// comparison.
const std::vector<std::string> kHeader{"post", "slot", "name"};
// The longest name a read gives back whole.
constexpr size_t kMaxNameLength = 2047;

std::string folded(std::string_view text) {
    std::string out;
    foldCaseUtf8(text, out);
    return out;
}

// Strips spaces and tabs only; a line break at an end stays, so nameError can still report it. The
// result points into the caller's text and must not outlive it.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Accepts either the post's title or the section name the setup page writes, with blanks and
// letter case ignored: " OBP " becomes "obp" and matches the section "Obp".
std::optional<PostId> postNamed(std::string_view text) {
    const std::string wanted = folded(trimBlanks(text));
    for (const PostId post : kPosts) {
        if (wanted == folded(postTitle(post)) ||
            wanted == folded(postInfo(post).candidateSectionWritten))
            return post;
    }
    return std::nullopt;
}

std::optional<int> slotNumber(std::string_view text) {
    text = trimBlanks(text);
    // At most two characters, all digits, so std::stoi can neither throw nor overflow. "07" gives
    // 7, while "007", "+7" and "1.0" are refused.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    const int slot = std::stoi(std::string(text));
    if (slot < 1 || slot > kSlotCount)
        return std::nullopt;
    return slot;
}

// The name as the candidate file stores it, or the reason it cannot be stored as written.
std::optional<std::string> nameError(std::string_view utf8) {
    if (utf8.find_first_of("\r\n") != utf8.npos)
        return "имя занимает больше одной строки";
    // Scanning bytes is enough, because every byte of a multi-byte UTF-8 character is 0x80 or
    // higher. The cast matters: where char is signed, those bytes would be negative and count as
    // control characters.
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return "в имени есть управляющий символ";
    }
    if (utf8.empty())
        return "имя пусто (для пустого места пишите «#»)";
    // Has to come before the conversion, which puts "?" for a character the code page lacks and
    // would change the name silently.
    if (const auto missing = missingFromCp1251(utf8))
        return "в имени есть " + *missing;
    const std::string cp1251 = utf8ToCp1251(utf8);
    // Measured after conversion, where one character is one byte; the UTF-8 form of a Cyrillic
    // name is about twice as long.
    if (cp1251.size() > kMaxNameLength)
        return "имя длиннее " + std::to_string(kMaxNameLength) + " знаков";
    // Only a matching pair around the whole name is refused: "Анна" in quotes fails, but Анна
    // "Аня" passes because its first and last characters differ. The size check lets a lone quote
    // character through.
    if (cp1251.size() >= 2 && cp1251.front() == cp1251.back() &&
        (cp1251.front() == '"' || cp1251.front() == '\'')) {
        return "имя целиком в кавычках: киоск показал бы его без них";
    }
    return std::nullopt;
}

bool isBlank(std::string_view field) {
    return trimBlanks(field).empty();
}

// A spreadsheet wider than the table ends every row with empty fields past the table's three.
void dropEmptyFieldsPastTheTable(CsvRecord& record) {
    while (record.fields.size() > kHeader.size() && isBlank(record.fields.back()))
        record.fields.pop_back();
}

// An empty row of the spreadsheet, nothing but separators.
bool isEmptyRow(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(), isBlank);
}

bool isHeader(const CsvRecord& record) {
    if (record.fields.size() != kHeader.size())
        return false;
    for (size_t i = 0; i < kHeader.size(); ++i) {
        if (folded(trimBlanks(record.fields[i])) != kHeader[i])
            return false;
    }
    return true;
}

}  // namespace

std::string exportListsCsv(const StoredLists& lists) {
    std::string csv = std::string(kUtf8Bom) + csvRecord(kHeader);
    for (const PostId post : kPosts) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            // A slot without a stored name gets no row. If its post has other rows, parseListsCsv
            // fills that slot with the empty-slot marker.
            if (const auto& name = lists[static_cast<size_t>(post)][slot - 1])
                csv += csvRecord({postTitle(post), std::to_string(slot), cp1251ToUtf8(*name)});
        }
    }
    return csv;
}

ListsCsv parseListsCsv(std::string_view bytes) {
    ListsCsv result;
    SpreadsheetRecords read = readSpreadsheetCsv(bytes);
    // Set before the error check, so the caller learns the encoding even when reading failed.
    result.readAsCp1251 = read.readAsCp1251;
    if (!read.error.empty()) {
        result.errors.push_back(read.error);
        return result;
    }
    std::vector<CsvRecord>& records = read.records;
    // Blank rows may therefore stand before the header too. Each record carries its own line
    // number, so removing rows does not shift the lines named in later messages.
    std::erase_if(records, isEmptyRow);
    for (CsvRecord& record : records)
        dropEmptyFieldsPastTheTable(record);
    if (records.empty() || !isHeader(records.front())) {
        result.errors.push_back("строка 1: первой должна идти строка заголовка post,slot,name");
        return result;
    }
    if (records.size() == 1) {
        result.errors.push_back("в файле нет ни одного кандидата");
        return result;
    }

    // The line that first gave each slot, by post and slot - 1; 0 means no row has given it yet.
    std::array<std::array<int, kSlotCount>, 6> givenOnLine{};
    // Each post's names, folded as the kiosk folds voter names, with the line that gave them.
    std::array<std::map<std::string, int>, 6> namesOnLine;
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        const std::string at = "строка " + std::to_string(record.line) + ": ";
        if (record.fields.size() > kHeader.size()) {
            // The column with text in it, past any empty ones.
            size_t extra = kHeader.size();
            // Stops inside the record: dropEmptyFieldsPastTheTable has left a non-blank last field
            // in any row this wide. With fields obp, 1, Анна, blank, x the loop ends at index 4
            // and the message names column 5.
            while (isBlank(record.fields[extra]))
                ++extra;
            result.errors.push_back(at + "лишний столбец " + std::to_string(extra + 1) + " «" +
                                    record.fields[extra] + "»: в строке только post, slot и name");
            continue;
        }
        if (record.fields.size() < kHeader.size()) {
            result.errors.push_back(at + "ожидается три поля (post, slot, name), а их " +
                                    std::to_string(record.fields.size()));
            continue;
        }
        const std::optional<PostId> post = postNamed(record.fields[0]);
        if (!post) {
            result.errors.push_back(at + "неизвестный пост «" + record.fields[0] + "»");
            continue;
        }
        const std::optional<int> slot = slotNumber(record.fields[1]);
        if (!slot) {
            result.errors.push_back(at + "место «" + record.fields[1] +
                                    "» не число от 1 до 10 (на пост не больше десяти имён)");
            continue;
        }
        int& firstLine = givenOnLine[static_cast<size_t>(*post)][*slot - 1];
        if (firstLine != 0) {
            result.errors.push_back(at + postTitle(*post) + ", место " + std::to_string(*slot) +
                                    " уже задано в строке " + std::to_string(firstLine));
            continue;
        }
        // The slot is claimed before its name is checked, so a second row for it is reported as a
        // repeat even when the first row's name was refused.
        firstLine = record.line;
        const std::string_view name = trimBlanks(record.fields[2]);
        if (const auto error = nameError(name)) {
            result.errors.push_back(at + *error);
            continue;
        }
        // The empty-slot marker may repeat within a post, so it stays out of the duplicate check.
        if (name != kEmptySlot) {
            // emplace leaves an existing entry alone, so a third copy of a name is also reported
            // against the line that gave it first.
            const auto [earlier, isNew] =
                namesOnLine[static_cast<size_t>(*post)].emplace(folded(name), record.line);
            if (!isNew) {
                result.errors.push_back(at + "имя «" + std::string(name) + "» у поста " +
                                        postTitle(*post) + " уже есть в строке " +
                                        std::to_string(earlier->second) +
                                        " (большие и малые буквы не различаются)");
                continue;
            }
        }
        // The list is made by the post's first good row and starts with the marker in all ten
        // slots; a post without rows keeps nullopt, which means its present list stays.
        std::optional<CandidateList>& list = result.lists[static_cast<size_t>(*post)];
        if (!list)
            list.emplace().fill(std::string(kEmptySlot));
        (*list)[*slot - 1] = utf8ToCp1251(name);
    }
    // Good rows are discarded along with the bad ones, so a caller can't apply half a file.
    if (!result.errors.empty())
        result.lists = {};
    return result;
}

}  // namespace urna
