// The voter roll: the names of those who may vote, if the committee keeps one, each with its class
// when the roll gives classes. Names are UTF-8, every letter kept. A typed name matches a name on
// the roll in any letter case, with blanks at its ends and doubled blanks ignored; nothing else is
// forgiven, so a look-alike letter or a non-breaking space makes another name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace urna {

struct RollVoter {
    std::string name;        // as the roll gives it, its blanks made single
    std::string className;   // empty when the roll gives none
    bool checkedIn = false;  // as read from a store
};
using VoterRoll = std::vector<RollVoter>;

// The name with the blanks at its ends dropped and every run of blanks inside made one space.
std::string normalBlanks(std::string_view utf8Name);
// What names on the roll are compared by: normalBlanks, then folded as check-ins fold names.
std::string rollKey(std::string_view utf8Name);
// The voter on the roll the typed name matches, or nullptr.
const RollVoter* findOnRoll(const VoterRoll& roll, std::string_view utf8Name);

struct RollCsv {
    VoterRoll voters;
    std::vector<std::string> errors;  // "строка N: ...", in file order
    bool readAsCp1251 = false;
};
// A roll file: a name, and optionally a class, on each row, "," or ";" between them, in UTF-8 or
// windows-1251. A first row "name" or "name,class" (in Russian too: "имя", "класс") is a header.
// Rows of blanks are skipped; a third field with text in it, a name given twice (as rollKey
// compares them), an empty name or one with a line break or control character are errors.
RollCsv parseRollCsv(std::string_view bytes);
// The roll as its file keeps it and export gives it: a byte-order mark, the header, a row a voter.
std::string rollCsv(const VoterRoll& roll);
// The stored roll file as the kiosk reads it; a file that does not parse raises urna::Error.
VoterRoll readRollCsv(std::string_view bytes, std::string_view path);

// Turnout against the roll, for the roll as a whole and for each class in the roll's order.
struct RollTurnout {
    struct Part {
        std::string className;
        int64_t onRoll = 0;
        int64_t checkedIn = 0;
    };
    Part whole;
    std::vector<Part> classes;  // none when the roll gives no class
};
RollTurnout rollTurnout(const VoterRoll& roll);
// "Явка по списку избирателей: 12 из 30 (40%)", then "  5А: 6 из 15 (40%)" for each class.
std::vector<std::string> rollTurnoutLines(const RollTurnout& turnout);

}  // namespace urna
