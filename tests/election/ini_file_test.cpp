/*
 * Checks byte for byte how IniFile reads, edits and commits an ini file. The reading tests put raw
 * bytes on the disk and ask with a marker default, so a stored value and a missing one stay apart.
 * The writing tests follow one path: WriteString or DeleteKey changes what the same object reads
 * at once, the disk keeps its old bytes until release(), and a refused commit throws Error and
 * leaves the folder as it was. Tables hold the small cases, a seeded generator mixes odd pieces,
 * and the closing tests make the commit fail through permissions, a missing folder or a folder in
 * the file's place.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::listFolder;
using test::readFileBytes;
using test::writeFileBytes;

using namespace std::string_literals;

// The mask drops the file type from st_mode, so the result compares directly with the mode given
// to chmod. If stat fails, the failure is recorded and the zeroed struct gives 0.
mode_t permissionBits(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The file is a std::string because some rows hold NUL bytes. Such a literal also needs the s
// suffix, or the conversion from a char pointer would cut it at the NUL.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;  // "<default>" when the default comes back
};

// Some results are easy to break by tidying the parser. A line "k" without "=" still counts as the
// key, so it ends the search and a later "k=1" is not reached. A call for ";k" does find the line
// ";k=1", though a call for "k" skips it. Only the first block of a section is searched, even when
// the key stands in a later block of the same name.
TEST(IniFileRead, FollowsTheProfileRules) {
    // Bytes above 0x7F are written as hex escapes. A literal must be split where the next
    // character is a hex digit, as after \xA0 before "a]", or the escape would swallow that
    // character.
    const ReadCase cases[] = {
        {"plain key", "[Prezident]\r\nIdent0=\xC8\xE2\xE0\xED\xEE\xE2\r\n", "Prezident", "Ident0",
         "\xC8\xE2\xE0\xED\xEE\xE2"},
        {"names ignore letter case", "[MCULTURE]\r\nident0=x\r\n", "Mculture", "IDENT0", "x"},
        {"letter case is ASCII only", "[\xC0]\r\nk=x\r\n", "\xE0", "k", "<default>"},
        {"missing section", "[a]\r\nk=1\r\n", "b", "k", "<default>"},
        {"missing key", "[a]\r\nk=1\r\n", "a", "m", "<default>"},
        {"empty value is not the default", "[a]\r\nk=\r\n", "a", "k", ""},
        {"blank value is empty", "[a]\r\nk= \t \r\n", "a", "k", ""},

        {"blanks around a header name", "[ \t\v\fa b\t ]\r\nk=1\r\n", "a b", "k", "1"},
        {"blanks inside a name count", "[a b]\r\nk=1\r\n", "a  b", "k", "<default>"},
        {"blanks before the bracket", " \t[a]\r\nk=1\r\n", "a", "k", "1"},
        {"0xA0 is no blank",
         "[\xA0"
         "a]\r\nk=1\r\n",
         "a", "k", "<default>"},
        {"blanks around the names of the call", "[a]\r\nk=1\r\n", " \ta\v", "\f k ", "1"},
        {"blanks around a key name", "[a]\r\n \t k \v= 1\r\n", "a", "k", "1"},
        {"header name runs to the last bracket", "[a]b]\r\nk=1\r\n", "a]b", "k", "1"},
        {"text after the header is ignored", "[a] ;x=y\r\nk=1\r\n", "a", "k", "1"},
        {"header may hold =", "[a=b]\r\nk=1\r\n", "a=b", "k", "1"},
        {"open bracket alone is no header", "[a]\r\n[b\r\nk=1\r\n", "a", "k", "1"},
        {"open bracket alone names no section", "[a]\r\n[b\r\nk=1\r\n", "b", "k", "<default>"},
        {"open bracket line with = is a key", "[a]\r\n[b=1\r\n", "a", "[b", "1"},
        {"keys before the first header", "k=1\r\n[a]\r\nk=2\r\n", "", "k", "1"},
        {"a header ends the section", "[a]\r\n[b]\r\nk=1\r\n", "a", "k", "<default>"},

        {"value after the first =", "[a]\r\nk=b=c\r\n", "a", "k", "b=c"},
        {"value trimmed", "[a]\r\nk=\t\v\f v a l \t\v\f\r\n", "a", "k", "v a l"},
        {"double quotes removed", "[a]\r\nk=\"v\"\r\n", "a", "k", "v"},
        {"single quotes removed", "[a]\r\nk='v'\r\n", "a", "k", "v"},
        {"blanks inside quotes kept", "[a]\r\nk= \" v \" \r\n", "a", "k", " v "},
        {"only one pair of quotes", "[a]\r\nk=\"\"v\"\"\r\n", "a", "k", "\"v\""},
        {"empty quotes", "[a]\r\nk=\"\"\r\n", "a", "k", ""},
        {"unmatched quotes kept", "[a]\r\nk=\"v'\r\n", "a", "k", "\"v'"},
        {"lone quote kept", "[a]\r\nk=\"\r\n", "a", "k", "\""},
        {"inner quote kept", "[a]\r\nk=v\"w\r\n", "a", "k", "v\"w"},
        {"semicolon in a value kept", "[a]\r\nk=v ; note\r\n", "a", "k", "v ; note"},

        {"comment line is no key", "[a]\r\n;k=1\r\nk=2\r\n", "a", "k", "2"},
        {"comment line alone", "[a]\r\n;k=1\r\n", "a", "k", "<default>"},
        {"comment line after blanks", "[a]\r\n  ;k=1\r\n", "a", "k", "<default>"},
        {"key named like the comment", "[a]\r\n;k=1\r\n", "a", ";k", "1"},
        {"key named like an indented comment", "[a]\r\n \t;k=1\r\n", "a", ";k", "1"},
        {"hash is no comment", "[a]\r\n#k=1\r\n", "a", "#k", "1"},
        {"slashes are no comment", "[a]\r\n//k=1\r\n", "a", "//k", "1"},
        {"line without =", "[a]\r\nk\r\n", "a", "k", "<default>"},
        {"line without = hides the key", "[a]\r\nk\r\nk=1\r\n", "a", "k", "<default>"},

        {"first key wins", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "1"},
        {"first section block wins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nm=3\r\n", "a", "k", "1"},
        {"later block is not searched", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nm=3\r\n", "a", "m",
         "<default>"},

        {"LF lines", "[a]\nk=1\nm=2\n", "a", "m", "2"},
        {"CR lines", "[a]\rk=1\rm=2\r", "a", "m", "2"},
        {"mixed lines", "[a]\n\rk=1\r\r\nm=2", "a", "m", "2"},
        {"blank lines between", "\r\n\r\n[a]\r\n\r\n\r\nk=1\r\n\r\n", "a", "k", "1"},
        {"NUL ends a value", "[a]\r\nk=12\0xyz\r\nm=3\r\n"s, "a", "k", "12"},
        {"NUL ends a line's content", "[a]\r\nk=12\0xyz\r\nm=3\r\n"s, "a", "m", "3"},
        {"NUL inside a header", "[a\0]\r\nk=1\r\n"s, "a", "k", "<default>"},
        {"NUL before =", "[a]\r\nk\0=1\r\n"s, "a", "k", "<default>"},
        {"high and control bytes round-trip", "[a]\r\nk=\x01\x1B\x7F\x80\xC0\xFF\r\n", "a", "k",
         "\x01\x1B\x7F\x80\xC0\xFF"},
        {"0xA0 is not trimmed", "[a]\r\nk=\xA0v\xA0\r\n", "a", "k", "\xA0v\xA0"},
    };
    // Each row gets a folder and an IniFile of its own, so nothing read for one row can answer
    // another.
    for (const ReadCase& c : cases) {
        KioskDir dir(false);
        const std::string path = dir.path("file.ini");
        writeFileBytes(path, c.file);
        IniFile file(path);
        EXPECT_EQ(file.ReadString(c.section, c.key, "<default>"), c.expected) << c.name;
        // find() must agree with ReadString on whether the key exists. The line "k=" is the
        // telling case: it reads as an empty string and find() still has a value.
        const std::optional<std::string> found = file.find(c.section, c.key);
        EXPECT_EQ(found.has_value(), c.expected != "<default>") << c.name;
    }
}

// One cause gives one report. Keys that are lost because of a hidden or repeated header are not
// listed again, and neither are comments and blank lines, so twelve lines yield four entries.
TEST(IniFileRead, ListsTheLinesNoReadReaches) {
    using Reason = IgnoredIniLine::Reason;
    KioskDir kiosk;
    const std::string path = kiosk.path("a.ini");
    // The literals are one line of the file each, which keeps the numbers beside them equal to the
    // numbers ignoredLines() must give. The line ends are mixed and the last line has none, so the
    // count may not depend on CR LF.
    const std::string content =
        "\xEF\xBB\xBF[A]\r\n"  // 1: the mark hides the header
        "a=1\r\n"              // 2: told of by the mark
        "; a comment\r\n"      // 3
        "\r\n"                 // 4
        "[B]\r\n"              // 5
        "x=1\r\n"              // 6
        "garbage\r\n"          // 7
        "X = 2\r\n"            // 8: x again, in another letter case
        "[b]\r\n"              // 9: B again
        "y=3\r\n"              // 10: told of by its header
        "[C]\n"                // 11
        "z=4";                 // 12
    writeFileBytes(path, content);
    IniFile file(path);
    const std::vector<IgnoredIniLine> lines = file.ignoredLines();
    // The order is that of the lines in the file, not that of the reasons.
    const std::vector<std::pair<Reason, int>> expected{{Reason::ByteOrderMark, 1},
                                                       {Reason::NotSectionOrKey, 7},
                                                       {Reason::RepeatedKey, 8},
                                                       {Reason::RepeatedSection, 9}};
    // This has to be an ASSERT, because the loop below indexes expected by the size of lines and
    // the checks after it use lines[0] and lines[2].
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].reason, expected[i].first) << i;
        EXPECT_EQ(lines[i].number, expected[i].second) << i;
    }
    // The text is the line as it stands in the file, mark and inner blanks included, but without
    // its line end.
    EXPECT_EQ(lines[0].text, "\xEF\xBB\xBF[A]");
    EXPECT_EQ(lines[2].text, "X = 2");
    // Telling of them changes no read.
    EXPECT_EQ(file.ReadString("A", "a", "-"), "-");
    EXPECT_EQ(file.ReadString("B", "x", "-"), "1");
    EXPECT_EQ(file.ReadString("B", "y", "-"), "-");
    EXPECT_EQ(file.ReadString("C", "z", "-"), "4");
    EXPECT_EQ(readFileBytes(path), content);

    // Without the mark, keys before the first header are read by no section's reads.
    writeFileBytes(path, "early=1\r\n[A]\r\na=1\r\n");
    const std::vector<IgnoredIniLine> early = IniFile(path).ignoredLines();
    ASSERT_EQ(early.size(), 1u);
    // A read with an empty section name does reach such a key, as the table above shows, but the
    // line is reported all the same because no header names its section.
    EXPECT_EQ(early[0].reason, Reason::OutsideSection);
    EXPECT_EQ(early[0].number, 1);
}

// Looking for a key in a file that is not there is an ordinary miss and raises no error. The
// release has no pending write, so it must not leave an empty file behind, which the empty listing
// proves.
TEST(IniFileRead, MissingFileGivesTheDefaultAndCreatesNothing) {
    KioskDir dir(false);
    IniFile file(dir.path("count1.ini"));
    EXPECT_EQ(file.ReadString("Prezident", "Ident0", "prcount1"), "prcount1");
    EXPECT_EQ(file.find("Prezident", "Ident0"), std::nullopt);
    file.release();
    EXPECT_EQ(listFolder(dir.folder()), "");
}

// A read treats a folder under the file's name as a missing file and gives the default. Only a
// commit to such a path raises an error, as FolderInPlaceOfTheFileIsRefused checks.
TEST(IniFileRead, FolderInPlaceOfTheFileReadsAsMissing) {
    KioskDir dir(false);
    ASSERT_EQ(mkdir(dir.path("count1.ini").c_str(), 0755), 0);
    IniFile file(dir.path("count1.ini"));
    EXPECT_EQ(file.ReadString("Prezident", "Ident0", "prcount1"), "prcount1");
}

// The order of the steps matters: quotes come off first and the cut to 2047 follows. A quoted
// value of 2047 takes 2049 characters in the file and still comes back whole. With an opening
// quote only, nothing is removed, so the quote itself takes one place and 2046 characters of the
// value remain.
TEST(IniFileRead, ResultsAreCutTo2047Characters) {
    const std::string long3000(3000, 'x');
    const std::string exact2047(2047, 'y');
    const std::string over2048 = std::string(2047, 'z') + "w";
    struct {
        const char* name;
        std::string value;
        std::string expected;
    } const cases[] = {
        {"long value", long3000, long3000.substr(0, 2047)},
        {"value of 2047", exact2047, exact2047},
        {"quoted value filling the limit keeps all", "\"" + exact2047 + "\"", exact2047},
        {"quoted value over the limit", "'" + over2048 + "'", over2048.substr(0, 2047)},
        {"cut value with an opening quote", "\"" + exact2047, "\"" + exact2047.substr(0, 2046)},
    };
    // The expected values are not empty, so the empty default cannot pass for a found value.
    for (const auto& c : cases) {
        KioskDir dir(false);
        writeFileBytes(dir.path("f.ini"), "[a]\r\nk=" + c.value + "\r\n");
        IniFile file(dir.path("f.ini"));
        EXPECT_EQ(file.ReadString("a", "k", ""), c.expected) << c.name;
    }
}

// A default skips the trimming and the unquoting that a value from the file goes through, so its
// blanks and quotes survive. The length limit still holds for it: 2500 characters come back as
// 2047.
TEST(IniFileRead, DefaultComesBackAsPassedButCut) {
    KioskDir dir(false);
    IniFile file(dir.path("f.ini"));
    EXPECT_EQ(file.ReadString("a", "k", "  \"quoted\"  "), "  \"quoted\"  ");
    EXPECT_EQ(file.ReadString("a", "k", ""), "");
    EXPECT_EQ(file.ReadString("a", "k", std::string(2500, 'd')), std::string(2047, 'd'));
}

// The fields before and after are the whole file, so a change to any other byte fails the row. A
// null readBack means that the read gives exactly the value written.
struct WriteCase {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
    const char* readBack = nullptr;  // when a read does not give the value back as written
};

// A replaced line keeps everything up to its "=" and its own line end; only the value changes. An
// inserted line ends in CR LF whatever the file uses, and a last line without an end gets CR LF
// first: "[a]\nk=1" with m=2 added becomes "[a]\nk=1\r\nm=2\r\n". The first block of the section
// and the first matching key in it are the ones written, the same ones a read finds.
TEST(IniFileWrite, ChangesOnlyTheLineOfTheKey) {
    // When the key's line has no "=", its text is kept and the sign added after it, so "  k "
    // becomes "  k =5" with the blanks untouched. A line holding a NUL loses the bytes after it as
    // well, or the old tail would stay in the file unseen by reads.
    const WriteCase cases[] = {
        {"value replaced in place", "[a]\r\nk=1\r\nm=2\r\n", "a", "k", "9",
         "[a]\r\nk=9\r\nm=2\r\n"},
        {"key spelling and line end kept", "[a]\n \tK \t= old \nm=2\n", "A", "k", "new",
         "[a]\n \tK \t=new\nm=2\n"},
        {"value written as passed", "[a]\r\nk=1\r\n", "a", "k", " \"x\" ", "[a]\r\nk= \"x\" \r\n",
         "x"},
        {"empty value", "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
        {"NUL line replaced whole", "[a]\r\nk=1\0junk\r\n"s, "a", "k", "2", "[a]\r\nk=2\r\n"},
        {"line without = replaced", "[a]\r\n  k \r\nm=1\r\n", "a", "K", "5",
         "[a]\r\n  k =5\r\nm=1\r\n"},
        {"first key of duplicates", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "3",
         "[a]\r\nk=3\r\nk=2\r\n"},
        {"first block of duplicates", "[a]\r\nx=1\r\n[A]\r\nk=2\r\n", "a", "k", "3",
         "[a]\r\nx=1\r\nk=3\r\n[A]\r\nk=2\r\n"},
        {"comment line stays", "[a]\r\n;k=1\r\n", "a", "k", "2", "[a]\r\n;k=1\r\nk=2\r\n"},
        // New keys go after the section's last non-blank line, so the blank line that separates
        // it from the next section stays where it is.
        {"key after the last non-blank line", "[a]\r\nk=1\r\n\r\n[b]\r\nx=1\r\n", "a", "m", "2",
         "[a]\r\nk=1\r\nm=2\r\n\r\n[b]\r\nx=1\r\n"},
        {"key after a closing comment", "[a]\r\nk=1\r\n; end of a\r\n \r\n[b]\r\n", "a", "m", "2",
         "[a]\r\nk=1\r\n; end of a\r\nm=2\r\n \r\n[b]\r\n"},
        {"key after an empty section's header", "[a]\r\n\r\n[b]\r\n", "a", "k", "1",
         "[a]\r\nk=1\r\n\r\n[b]\r\n"},
        {"header at the end without line end", "[a]", "a", "k", "1", "[a]\r\nk=1\r\n"},
        {"last line without line end", "[a]\nk=1", "a", "m", "2", "[a]\nk=1\r\nm=2\r\n"},
        {"CR-only lines", "[a]\rk=1\r\r[b]\r", "a", "m", "2", "[a]\rk=1\rm=2\r\n\r[b]\r"},
        {"section at the end", "[a]\r\nk=1\r\n", "b", "k", "2", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
        {"section after a last line without end", "[a]\r\nk=1", "b", "k", "2",
         "[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
        {"section after trailing blank lines", "[a]\r\nk=1\r\n\r\n", "b", "k", "2",
         "[a]\r\nk=1\r\n\r\n[b]\r\nk=2\r\n"},
        {"section after an open bracket line", "[a]\r\n[b\r\n", "b", "k", "2",
         "[a]\r\n[b\r\n[b]\r\nk=2\r\n"},
        {"section in an empty file", "", "a", "k", "1", "[a]\r\nk=1\r\n"},
        {"names of the call trimmed", "", " \ta ", "\vk\f", "1", "[a]\r\nk=1\r\n"},
        {"header with blanks matches", "[ a ]\r\nk=1\r\n", "A", "k", "2", "[ a ]\r\nk=2\r\n"},
        {"keys before the first header", "x=1\r\n[a]\r\n", "", "y", "2", "x=1\r\ny=2\r\n[a]\r\n"},
        {"empty-named section at the start", "[a]\r\n", "", "y", "2", "y=2\r\n[a]\r\n"},
        {"high bytes and odd lines kept",
         "\xEF\xBB\xBF; \xEA\xEE\xEC\n\n[a]\r\n  junk \t\r\nk=\x01\xFF\r\n", "a", "m", "\xE9",
         "\xEF\xBB\xBF; \xEA\xEE\xEC\n\n[a]\r\n  junk \t\r\nk=\x01\xFF\r\nm=\xE9\r\n"},
    };
    for (const WriteCase& c : cases) {
        KioskDir dir(false);
        const std::string path = dir.path("file.ini");
        writeFileBytes(path, c.before);
        IniFile file(path);
        file.WriteString(c.section, c.key, c.value);
        const std::string readBack = c.readBack ? c.readBack : c.value;
        // A pending value is read under the same rules as one from the disk. Writing "x" with its
        // quotes and outer blanks reads back as a bare x, even before the release.
        EXPECT_EQ(file.ReadString(c.section, c.key, "<default>"), readBack) << c.name;
        EXPECT_EQ(readFileBytes(path), c.before) << c.name << ": written before release";
        file.release();
        EXPECT_EQ(readFileBytes(path), c.after) << c.name;
        // A new object has only the disk to read from, so this shows that the committed bytes
        // carry the value, not just the memory of the first object.
        EXPECT_EQ(IniFile(path).ReadString(c.section, c.key, "<default>"), readBack) << c.name;
    }
}

// Only the first matching line of the section's first block goes, together with its line end. A
// duplicate further down then becomes visible: after "K = 1" is deleted, the read gives the 2 of
// the next line. Callers cannot take a deletion to mean that the key is gone.
TEST(IniFileWrite, DeleteKeyRemovesTheKeysLineOnly) {
    struct DeleteCase {
        const char* name;
        std::string before;
        std::string after;
        const char* readAfter;  // the key's read once it is deleted
    };
    const DeleteCase cases[] = {
        {"line and its end go", "[a]\r\nk=1\r\nm=2\r\n[b]\r\nk=3\r\n",
         "[a]\r\nm=2\r\n[b]\r\nk=3\r\n", "<default>"},
        {"first of duplicates", "[a]\r\nK = 1\r\nk=2\r\n", "[a]\r\nk=2\r\n", "2"},
        {"last line without end", "[a]\r\nk=1", "[a]\r\n", "<default>"},
        {"line without =", "[a]\r\nk\r\nm=1\r\n", "[a]\r\nm=1\r\n", "<default>"},
        {"missing key", "[a]\r\nm=1\r\n", "[a]\r\nm=1\r\n", "<default>"},
        {"missing section", "[b]\r\nk=1\r\n", "[b]\r\nk=1\r\n", "<default>"},
    };
    for (const DeleteCase& c : cases) {
        KioskDir dir(false);
        const std::string path = dir.path("file.ini");
        writeFileBytes(path, c.before);
        IniFile file(path);
        file.DeleteKey("a", "k");
        EXPECT_EQ(file.ReadString("a", "k", "<default>"), c.readAfter) << c.name;
        file.release();
        EXPECT_EQ(readFileBytes(path), c.after) << c.name;
    }
    // Deleting from a file that does not exist changes nothing, so the release must not create it.
    KioskDir dir(false);
    IniFile missing(dir.path("none.ini"));
    missing.DeleteKey("a", "k");
    missing.release();
    EXPECT_FALSE(fileExists(dir.path("none.ini")));
}

// The names of the generated test below differ only by letter case and leading blanks.
bool sameCallName(std::string a, std::string b) {
    // Both names are copies, so they can be changed in place.
    for (std::string* name : {&a, &b}) {
        // For an empty name the search gives npos, and erasing from 0 to npos leaves it empty, as
        // the empty section needs. Trailing blanks are not handled, so a name added to the lists
        // below must not end in one.
        name->erase(0, name->find_first_not_of(" \t"));
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a plain char above 0x7F may be.
        for (char& c : *name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return a == b;
}

// On files made of odd pieces, a write is read back at once and changes no other key's read.
TEST(IniFileWrite, GeneratedFilesReadBackTheWriteAndNothingElse) {
    // The NUL piece needs the s suffix, or it would be an empty string. Line ends are pieces like
    // the others, so headers, keys and values also run together on one line.
    const std::string pieces[] = {"[a]",  "[A ]", " [b]", "[b", "[]",   "]", "k", "K",
                                  "m",    "=",    "= ",   "x",  "\"",   "'", ";", "#",
                                  "\xE9", "\0"s,  "\r",   "\n", "\r\n", " ", "\t"};
    const std::string sections[] = {"a", "b", "", " A", "[b"};
    const std::string keys[] = {"k", "m", " K", ";k", "x"};
    KioskDir dir(false);
    const std::string path = dir.path("f.ini");
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round comes back on the next run. Adding a piece or a name changes the rounds that follow.
    std::mt19937 random(7);
    for (int round = 0; round < 1000; ++round) {
        std::string content;
        // Between 0 and 29 pieces are joined, so an empty file occurs too.
        for (int n = static_cast<int>(random() % 30); n > 0; --n) {
            content += pieces[random() % std::size(pieces)];
        }
        writeFileBytes(path, content);
        const std::string& section = sections[random() % std::size(sections)];
        const std::string& key = keys[random() % std::size(keys)];
        // The value is digits only, so trimming and unquoting leave it as written and it can be
        // compared directly.
        const std::string value = std::to_string(random() % 100);

        IniFile file(path);
        std::vector<std::string> before;
        // This records 25 reads, five keys for each of five sections. The loop after the write
        // must walk the names in the same order, since index alone ties a read to its earlier
        // result.
        for (const auto& s : sections) {
            for (const auto& k : keys)
                before.push_back(file.ReadString(s, k, "<default>"));
        }
        file.WriteString(section, key, value);
        size_t index = 0;
        for (const auto& s : sections) {
            for (const auto& k : keys) {
                // One write may show in several reads. After writing " K" in "a", the reads of "k"
                // and " K" in both "a" and " A" must give the new value, and the other 21 must be
                // unchanged.
                const bool written = sameCallName(s, section) && sameCallName(k, key);
                ASSERT_EQ(file.ReadString(s, k, "<default>"), written ? value : before[index])
                    << "round " << round << ", [" << s << "] " << k << " after writing [" << section
                    << "] " << key;
                ++index;
            }
        }
    }
}

// Twenty writes build two sections in memory in the order of the calls. The second header follows
// the first section's last key with no blank line between, and a key line looks like "Ident3=33".
TEST(IniFileWrite, PageOfKeysInANewFile) {
    KioskDir dir(false);
    const std::string path = dir.path("count1.ini");
    IniFile file(path);
    std::string expected;
    for (const char* section : {"Prezident", "MinObr"}) {
        expected += std::string("[") + section + "]\r\n";
        for (int k = 0; k < 10; ++k) {
            file.WriteString(section, "Ident" + std::to_string(k), std::to_string(k * 11));
            expected += "Ident" + std::to_string(k) + "=" + std::to_string(k * 11) + "\r\n";
        }
    }
    // No file may appear while writes are pending; a reader would otherwise find a page with part
    // of its keys.
    EXPECT_FALSE(fileExists(path));
    file.release();
    EXPECT_EQ(readFileBytes(path), expected);
    EXPECT_EQ(listFolder(dir.folder()), "count1.ini");
}

// Names that differ only in letter case reach the same line, and the spelling of the first write
// stays. The object remains usable after a release, so a second round of writes starts from what
// was committed.
TEST(IniFileWrite, LaterWritesOfTheSameKeyReplaceEarlierOnes) {
    KioskDir dir(false);
    const std::string path = dir.path("f.ini");
    IniFile file(path);
    file.WriteString("a", "k", "1");
    file.WriteString("A", "K", "2");
    file.release();
    file.WriteString("a", "k", "3");
    file.release();
    EXPECT_EQ(readFileBytes(path), "[a]\r\nk=3\r\n");
}

TEST(IniFileWrite, UnreleasedWritesAreDropped) {
    KioskDir dir(false);
    const std::string path = dir.path("f.ini");
    writeFileBytes(path, "[a]\r\nk=1\r\n");
    {
        // The inner block ends the object's life before the file is checked, so the destructor
        // must not commit what was never released.
        IniFile file(path);
        file.WriteString("a", "k", "2");
    }
    EXPECT_EQ(readFileBytes(path), "[a]\r\nk=1\r\n");
}

// A line break would split the value into a second line, and a NUL would hide the rest of it from
// reads. The refusal comes from WriteString itself, before anything is pending for that key.
TEST(IniFileWrite, LineBreakOrNulInAValueIsRefused) {
    for (const std::string& value : {"a\rb"s, "a\nb"s, "a\0b"s}) {
        KioskDir dir(false);
        const std::string path = dir.path("f.ini");
        writeFileBytes(path, "[a]\r\nk=1\r\n");
        IniFile file(path);
        // This write is made first to show that a refused one does not spoil the others: the
        // release still commits m while k keeps its 1.
        file.WriteString("a", "m", "first");
        try {
            file.WriteString("a", "k", value);
            ADD_FAILURE() << "no error for a value holding byte " << int(value[1]);
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), "Unable to write to " + path);
        }
        EXPECT_EQ(file.ReadString("a", "k", ""), "1");
        file.release();
        EXPECT_EQ(readFileBytes(path), "[a]\r\nk=1\r\nm=first\r\n");
    }
}

TEST(IniFileWrite, KeepsThePermissionBitsOfTheFile) {
    KioskDir dir(false);
    const std::string path = dir.path("f.ini");
    writeFileBytes(path, "[a]\r\nk=1\r\n");
    // The mode is an unusual one on purpose. A new file takes its mode from the umask, commonly
    // 0644, so 0604 after the commit shows that the bits were carried over to the file that
    // replaced the old one.
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    IniFile file(path);
    file.WriteString("a", "k", "2");
    file.release();
    EXPECT_EQ(permissionBits(path), 0604u);
    EXPECT_EQ(readFileBytes(path), "[a]\r\nk=2\r\n");
}

// A refused commit names the full path and leaves the folder as it was: no new bytes, no new
// file and no temporary.
void expectRefusedCommit(const std::string& path, const std::string& folder) {
    const std::string before = readFileBytes(path);
    // Comparing the bytes of one file would not reveal a leftover temporary, so the whole folder
    // is listed before and after.
    const std::string listing = listFolder(folder);
    IniFile file(path);
    // Both calls stand in the try block, so the check does not depend on which of them raises the
    // error.
    try {
        file.WriteString("Prezident", "Ident0", "5");
        file.release();
        ADD_FAILURE() << "no error for " << path;
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + path);
    }
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(listFolder(folder), listing);
}

// Replacing a file by rename asks for write permission on the folder only, so the system would let
// it pass here. The refusal has to come from a look at the file's own permission, and the mode
// must stay 0444 afterwards.
TEST(IniFileWrite, ReadOnlyFileIsRefused) {
    KioskDir dir(false);
    const std::string path = dir.path("count1.ini");
    writeFileBytes(path, "[Prezident]\r\nIdent0=1\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    expectRefusedCommit(path, dir.folder());
    EXPECT_EQ(permissionBits(path), 0444u);
}

TEST(IniFileWrite, ReadOnlyFolderIsRefused) {
    KioskDir dir(false);
    const std::string path = dir.path("count1.ini");
    writeFileBytes(path, "[Prezident]\r\nIdent0=1\r\n");
    // The file itself stays writable. It is the folder that accepts no new entry, so no temporary
    // can be made beside the file, and writing straight into the old one instead would break the
    // rule that a commit replaces it whole.
    ASSERT_EQ(chmod(dir.folder().c_str(), 0555), 0);
    expectRefusedCommit(path, dir.folder());
}

TEST(IniFileWrite, NewFileInAReadOnlyFolderIsRefused) {
    KioskDir dir(false);
    ASSERT_EQ(chmod(dir.folder().c_str(), 0555), 0);
    expectRefusedCommit(dir.path("count1.ini"), dir.folder());
    EXPECT_FALSE(fileExists(dir.path("count1.ini")));
}

// The listing is that of the parent folder, so a folder created on the way to the file would show
// up in it.
TEST(IniFileWrite, MissingFolderIsRefusedAndNotCreated) {
    KioskDir dir(false);
    const std::string path = dir.path("gone/count1.ini");
    expectRefusedCommit(path, dir.folder());
    EXPECT_FALSE(fileExists(dir.path("gone")));
}

TEST(IniFileWrite, FolderInPlaceOfTheFileIsRefused) {
    KioskDir dir(false);
    const std::string path = dir.path("count1.ini");
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    expectRefusedCommit(path, dir.folder());
}

}  // namespace
}  // namespace urna
