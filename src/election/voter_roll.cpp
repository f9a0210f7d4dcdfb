/*
 * Turns a spreadsheet's CSV into a voter roll and back, finds voters by name and counts the
 * turnout. Names are compared by one key, with blanks collapsed and case folded, so the duplicate
 * check in parsing and the later lookup agree on who is the same voter. Parsing gathers the errors
 * of all rows, while readRollCsv raises the first one.
 */
#include "election/voter_roll.h"

#include <algorithm>
#include <map>

#include "base/case_fold.h"
#include "base/csv.h"
#include "base/error.h"

namespace urna {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks, or separators of the other kind (";;" of an empty row in a file that uses ","): no name.
bool isBlankField(std::string_view field) {
    return field.find_first_not_of(" \t,;") == std::string_view::npos;
}

std::string folded(std::string_view text) {
    std::string out;
    foldCaseUtf8(text, out);
    return out;
}

// Both columns must look like headings, so a first row "name,7A" stays a voter.
bool isHeader(const CsvRecord& record) {
    if (record.fields.empty() || record.fields.size() > 2)
        return false;
    const std::string first = folded(normalBlanks(record.fields[0]));
    if (first != "name" && first != "имя")
        return false;
    if (record.fields.size() == 1)
        return true;
    const std::string second = folded(normalBlanks(record.fields[1]));
    return second == "class" || second == "класс" || second.empty();
}

std::string percentOf(int64_t part, int64_t whole) {
    if (whole == 0)
        return "0%";
    // Adding half of whole rounds to the nearest percent, halves up: 1 of 8 gives (100 + 4) / 8 =
    // 13.
    return std::to_string((part * 100 + whole / 2) / whole) + "%";
}

std::string partText(const RollTurnout::Part& part) {
    return std::to_string(part.checkedIn) + " из " + std::to_string(part.onRoll) + " (" +
           percentOf(part.checkedIn, part.onRoll) + ")";
}

}  // namespace

std::string normalBlanks(std::string_view utf8Name) {
    std::string out;
    bool blank = false;
    // A blank is only remembered, then written as one space before the next other character, so
    // blanks at either end vanish: "  Anna \t Lee " gives "Anna Lee". Going byte by byte suits
    // UTF-8, where space and tab never occur inside another character.
    for (const char c : utf8Name) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string rollKey(std::string_view utf8Name) {
    return folded(normalBlanks(utf8Name));
}

// The pointer leads into roll, so it holds only while the roll is alive and unchanged. Keys are
// formed anew on each call.
const RollVoter* findOnRoll(const VoterRoll& roll, std::string_view utf8Name) {
    const std::string key = rollKey(utf8Name);
    for (const RollVoter& voter : roll) {
        if (rollKey(voter.name) == key)
            return &voter;
    }
    return nullptr;
}

RollCsv parseRollCsv(std::string_view bytes) {
    RollCsv result;
    SpreadsheetRecords read = readSpreadsheetCsv(bytes);
    result.readAsCp1251 = read.readAsCp1251;
    if (!read.error.empty()) {
        result.errors.push_back(read.error);
        return result;
    }
    std::vector<CsvRecord>& records = read.records;
    for (CsvRecord& record : records) {
        // Trailing blank fields go before columns are counted: "Anna,7A,," becomes two fields, and
        // a row of bare separators becomes empty and is dropped below. A blank first field before
        // a class stays, so ",7A" is reported as an empty name.
        while (!record.fields.empty() && isBlankField(record.fields.back()))
            record.fields.pop_back();
    }
    std::erase_if(records, [](const CsvRecord& record) { return record.fields.empty(); });
    if (!records.empty() && isHeader(records.front()))
        records.erase(records.begin());

    std::map<std::string, int> lineOfKey;
    for (const CsvRecord& record : records) {
        const std::string at = "строка " + std::to_string(record.line) + ": ";
        if (record.fields.size() > 2) {
            result.errors.push_back(at + "лишний столбец 3 «" + record.fields[2] +
                                    "»: в строке только имя и класс");
            continue;
        }
        const std::string name = normalBlanks(record.fields[0]);
        if (name.empty()) {
            result.errors.push_back(at + "имя пусто");
            continue;
        }
        // Without the cast, the bytes of Cyrillic letters would be negative where char is signed
        // and count as control characters. Tabs have already become spaces.
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            result.errors.push_back(at + "в имени есть перевод строки или управляющий символ");
            continue;
        }
        // emplace keeps the earlier entry, so a third copy of a name also points to the first
        // one's line.
        const auto [earlier, isNew] = lineOfKey.emplace(rollKey(name), record.line);
        if (!isNew) {
            result.errors.push_back(at + "имя «" + name + "» уже есть в строке " +
                                    std::to_string(earlier->second) +
                                    " (большие и малые буквы не различаются)");
            continue;
        }
        result.voters.push_back(
            {name, record.fields.size() > 1 ? normalBlanks(record.fields[1]) : std::string()});
    }
    if (result.errors.empty() && result.voters.empty())
        result.errors.push_back("в файле нет ни одного имени");
    // All or nothing: one bad row leaves no voters, so a partial roll cannot be taken for the
    // whole.
    if (!result.errors.empty())
        result.voters.clear();
    return result;
}

std::string rollCsv(const VoterRoll& roll) {
    // This heading is one that isHeader accepts, so reading the file back does not make a voter of
    // it.
    std::string csv = std::string(kUtf8Bom) + csvRecord({"name", "class"});
    for (const RollVoter& voter : roll)
        csv += csvRecord({voter.name, voter.className});
    return csv;
}

VoterRoll readRollCsv(std::string_view bytes, std::string_view path) {
    RollCsv csv = parseRollCsv(bytes);
    if (!csv.errors.empty())
        throw Error("Список избирателей " + std::string(path) + " испорчен: " + csv.errors[0]);
    // The move is needed because a member of a local is not moved implicitly on return.
    return std::move(csv.voters);
}

RollTurnout rollTurnout(const VoterRoll& roll) {
    RollTurnout turnout;
    // With no class given anywhere, only the whole is counted; once one voter has a class, those
    // without form a part of their own.
    const bool classesGiven = std::any_of(roll.begin(), roll.end(),
                                          [](const RollVoter& v) { return !v.className.empty(); });
    for (const RollVoter& voter : roll) {
        ++turnout.whole.onRoll;
        turnout.whole.checkedIn += voter.checkedIn;
        if (!classesGiven)
            continue;
        // Searching in turn keeps the classes in the order the roll first names them.
        auto part = std::find_if(turnout.classes.begin(), turnout.classes.end(),
                                 [&](const auto& p) { return p.className == voter.className; });
        if (part == turnout.classes.end())
            part = turnout.classes.insert(turnout.classes.end(), {voter.className, 0, 0});
        ++part->onRoll;
        part->checkedIn += voter.checkedIn;
    }
    return turnout;
}

std::vector<std::string> rollTurnoutLines(const RollTurnout& turnout) {
    std::vector<std::string> lines{"Явка по списку избирателей: " + partText(turnout.whole)};
    for (const RollTurnout::Part& part : turnout.classes)
        lines.push_back("  " +
                        (part.className.empty() ? std::string("без класса") : part.className) +
                        ": " + partText(part));
    return lines;
}

}  // namespace urna
