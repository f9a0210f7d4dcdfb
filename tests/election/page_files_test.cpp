/*
 * Checks how candidate names and vote counts are kept in ini files, one pair of files per page,
 * with two posts of ten slots each. Tallies are read in two steps: readPageTallies sorts each slot
 * into number, missing or invalid, and applyTalliesUntilInvalid then copies the result into the
 * counts and throws at the first invalid text. Writes are compared byte for byte, for new files,
 * for partial files changed in place and for stores that change nothing. For refused writes the
 * tests take away write permission and then expect the old bytes to be intact.
 */
#include "folder_store/page_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "base/error.h"
#include "folder_store/paths.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::listFolder;
using test::readFileBytes;
using test::writeFileBytes;

using Kind = TallyRead::Kind;

// Gives each slot its own text, so a value that lands in the wrong slot shows. Slots count from 1:
// "left" gives left1 to left10, and an empty prefix gives the plain numbers 1 to 10, which serve
// as counts too.
CandidateList namesWithPrefix(const std::string& prefix) {
    CandidateList names;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        names[slot - 1] = prefix + std::to_string(slot);
    return names;
}

// Builds a section as a store lays it out anew: CRLF line ends, no blanks around the equals sign,
// no empty line after the last key. The key names come from slotKey; the tests with literal Ident
// keys are what pins those.
std::string sectionBytes(const std::string& section, const CandidateList& values) {
    std::string bytes = "[" + section + "]\r\n";
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        bytes += slotKey(slot) + "=" + values[slot - 1] + "\r\n";
    }
    return bytes;
}

TEST(PageFiles, CandidatesReplaceTheCurrentNamesSlotBySlot) {
    KioskDir dir(false);
    // Written by the setup page as "Mculture", read by the ballot and results pages as "MCulture".
    writeFileBytes(candidateFilePath(dir.exePath(), ElectionPage::Page2),
                   "[Mculture]\r\nIdent0=\xCF\xE5\xF2\xF0\xEE\xE2\r\nIdent3=#\r\nIdent9=\r\n"
                   "[Fculture]\r\nIdent1=  \xC8\xE2\xE0\xED  \r\n");
    PageCandidates names{namesWithPrefix("left"), namesWithPrefix("right")};
    readPageCandidates(dir.exePath(), ElectionPage::Page2, names);

    // A key that is absent leaves the name as it was, while a key with an empty value replaces it:
    // Ident9 clears the tenth name. Blanks around a value are dropped, and "#" is taken over like
    // other text.
    CandidateList left = namesWithPrefix("left");
    left[0] = "\xCF\xE5\xF2\xF0\xEE\xE2";
    left[3] = "#";
    left[9] = "";
    CandidateList right = namesWithPrefix("right");
    right[1] = "\xC8\xE2\xE0\xED";
    EXPECT_EQ(names[0], left);
    EXPECT_EQ(names[1], right);
}

TEST(PageFiles, MissingCandidateFileKeepsEveryName) {
    KioskDir dir(false);
    PageCandidates names{namesWithPrefix("a"), CandidateList{}};
    readPageCandidates(dir.exePath(), ElectionPage::Page1, names);
    EXPECT_EQ(names[0], namesWithPrefix("a"));
    EXPECT_EQ(names[1], CandidateList{});
    // Reading must not create the file it did not find.
    EXPECT_EQ(listFolder(dir.folder()), "");
}

TEST(PageFiles, TalliesAreReadPerSlot) {
    KioskDir dir(false);
    // The values probe the edges of number parsing. Blanks are trimmed and leading zeros stay
    // decimal, so " 0012 " is 12; a dollar sign marks hexadecimal, so $10 is 16. 2147483648 is one
    // above the int32_t range and has to be invalid, not wrapped, while -2147483648 still fits.
    writeFileBytes(tallyFilePath(dir.exePath(), ElectionPage::Page1),
                   "[Prezident]\r\nIdent0=5\r\nIdent1=prcount1\r\nIdent2=\r\nIdent3= 0012 \r\n"
                   "Ident4=$10\r\nIdent5=12a\r\nIdent6=2147483648\r\nIdent7=-2147483648\r\n"
                   "[MinObr]\r\nIdent9=7\r\n");
    const PageTallyReads reads = readPageTallies(dir.exePath(), ElectionPage::Page1);
    // Slots count from 1 and keys from 0, so Ident3 is slot 4. A key with nothing after the equals
    // sign is invalid, not missing. The text is kept only for invalid reads, where the error
    // message needs it.
    struct {
        int side;
        int slot;
        Kind kind;
        int32_t value;
        const char* text;
    } const expected[] = {
        {0, 1, Kind::Number, 5, ""},
        {0, 2, Kind::Invalid, 0, "prcount1"},
        {0, 3, Kind::Invalid, 0, ""},
        {0, 4, Kind::Number, 12, ""},
        {0, 5, Kind::Number, 16, ""},
        {0, 6, Kind::Invalid, 0, "12a"},
        {0, 7, Kind::Invalid, 0, "2147483648"},
        {0, 8, Kind::Number, -2147483647 - 1, ""},
        {0, 9, Kind::Missing, 0, ""},
        {0, 10, Kind::Missing, 0, ""},
        {1, 1, Kind::Missing, 0, ""},
        {1, 10, Kind::Number, 7, ""},
    };
    for (const auto& e : expected) {
        const TallyRead& read = reads[e.side][e.slot - 1];
        EXPECT_EQ(read.kind, e.kind) << "side " << e.side << " slot " << e.slot;
        EXPECT_EQ(read.value, e.value) << "side " << e.side << " slot " << e.slot;
        EXPECT_EQ(read.text, e.text) << "side " << e.side << " slot " << e.slot;
    }
}

TEST(PageFiles, MissingTallyFileReadsAsMissingEverywhere) {
    KioskDir dir(false);
    const PageTallyReads reads = readPageTallies(dir.exePath(), ElectionPage::Page3);
    for (const auto& side : reads) {
        for (const TallyRead& read : side)
            EXPECT_EQ(read.kind, Kind::Missing);
    }
    PageTallies counts{};
    // Starting from 9 shows that a missing tally sets the count to 0. Missing candidate names
    // behave differently: they keep the current value.
    counts[0].fill(9);
    counts[1].fill(9);
    applyTalliesUntilInvalid(reads, counts);
    EXPECT_EQ(counts, PageTallies{});
}

TEST(PageFiles, ApplyingTalliesStopsAtTheFirstInvalidText) {
    // Slots not assigned below keep their default state and must come out as 0, like missing ones.
    PageTallyReads reads;
    reads[0][0] = {Kind::Number, 3, ""};
    reads[0][2] = {Kind::Number, -4, ""};
    reads[1][0] = {Kind::Number, 8, ""};
    reads[1][1] = {Kind::Invalid, 0, "\xF5"};  // windows-1251 "х"
    reads[1][2] = {Kind::Number, 6, ""};
    PageTallies counts{};
    counts[0].fill(7);
    counts[1].fill(7);
    try {
        applyTalliesUntilInvalid(reads, counts);
        ADD_FAILURE() << "no error for an invalid text";
    } catch (const Error& error) {
        // The offending byte is windows-1251, but the message carries the same letter in UTF-8,
        // hence two bytes for one.
        EXPECT_EQ(error.message(), "'\xD1\x85' is not a valid integer value");
    }
    // The left side is applied in full before the right. On the right the first slot becomes 8 and
    // the second stops the run, so the valid 6 in the third is not reached and the 7s stay.
    // Callers that catch the error are left with partly updated counts.
    EXPECT_EQ(counts[0], (TallyList{3, 0, -4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(counts[1], (TallyList{8, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

TEST(PageFiles, TalliesWrittenAsTwentyKeysInOrder) {
    KioskDir dir(false);
    PageTallies counts{};
    // The lowest int32_t is written as a subtraction because C++ has no negative literals, and
    // 2147483648 by itself does not fit an int.
    counts[0] = {0, 1, -1, 2147483647, -2147483647 - 1, 10, 0, 0, 0, 99};
    counts[1] = {5, 4, 3, 2, 1, 0, 0, 0, 0, 12};
    writePageTallies(dir.exePath(), ElectionPage::Page2, counts);
    // Page 2 uses other section names for tallies, MinCulture and FizCulture, than for candidates,
    // Mculture and Fculture.
    EXPECT_EQ(readFileBytes(tallyFilePath(dir.exePath(), ElectionPage::Page2)),
              sectionBytes("MinCulture", {"0", "1", "-1", "2147483647", "-2147483648", "10", "0",
                                          "0", "0", "99"}) +
                  sectionBytes("FizCulture", {"5", "4", "3", "2", "1", "0", "0", "0", "0", "12"}));
    EXPECT_EQ(listFolder(dir.folder()), "urnacount2.ini");

    PageTallies back{};
    applyTalliesUntilInvalid(readPageTallies(dir.exePath(), ElectionPage::Page2), back);
    EXPECT_EQ(back, counts);
}

// A file where one post has seven of its keys and the other all ten among other lines: the present
// keys change in place, the missing three follow the left post's last key, the rest stays as it
// was.
TEST(PageFiles, TalliesRewriteAPartialFileInPlace) {
    KioskDir dir(false);
    const std::string path = tallyFilePath(dir.exePath(), ElectionPage::Page1);
    std::string left = "[Prezident]\r\n";
    for (int k = 0; k < 7; ++k)
        left += "Ident" + std::to_string(k) + "=1\r\n";
    // The right post is awkward on purpose: a comment and a foreign key come first, its keys are
    // in lower case and in falling order, and there are blanks around the equals sign.
    std::string right = "[MinObr]\r\n; kept\r\nNote=x\r\n";
    for (int k = 9; k >= 0; --k)
        right += "ident" + std::to_string(k) + " = 2\r\n";
    right += "Extra=3\r\n";
    writeFileBytes(path, left + "\r\n" + right);

    PageTallies counts{};
    counts[0] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    counts[1] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    writePageTallies(dir.exePath(), ElectionPage::Page1, counts);

    std::string expected = "[Prezident]\r\n";
    for (int k = 0; k < 10; ++k)
        expected += "Ident" + std::to_string(k) + "=" + std::to_string(10 + k) + "\r\n";
    expected += "\r\n[MinObr]\r\n; kept\r\nNote=x\r\n";
    // The line keeps its text up to the equals sign, including the key's case and the blank before
    // the sign; only what follows is replaced. So "ident9 = 2" becomes "ident9 =29", without the
    // blank after the sign.
    for (int k = 9; k >= 0; --k)
        expected += "ident" + std::to_string(k) + " =" + std::to_string(20 + k) + "\r\n";
    expected += "Extra=3\r\n";
    EXPECT_EQ(readFileBytes(path), expected);
}

TEST(PageFiles, CandidatesWrittenOnlyForPostsWithAList) {
    KioskDir dir(false);
    const std::string path = candidateFilePath(dir.exePath(), ElectionPage::Page3);
    const std::string obp = "[Obp]\n; by hand\nIdent0=old\n";
    writeFileBytes(path, obp);
    const CandidateList kraeved = namesWithPrefix("\xCA");
    // A null pointer means that the post has no new list, so its section stays untouched, down to
    // its LF line ends. The other section is added after it with CRLF.
    writePageCandidates(dir.exePath(), ElectionPage::Page3, {nullptr, &kraeved});
    EXPECT_EQ(readFileBytes(path), obp + sectionBytes("Kraeved", kraeved));

    const CandidateList fresh = namesWithPrefix("n");
    writePageCandidates(dir.exePath(), ElectionPage::Page2, {&fresh, nullptr});
    EXPECT_EQ(readFileBytes(candidateFilePath(dir.exePath(), ElectionPage::Page2)),
              sectionBytes("Mculture", fresh));

    // With no list for either post there is nothing to store, and not even an empty file may
    // appear.
    writePageCandidates(dir.exePath(), ElectionPage::Page1, {nullptr, nullptr});
    EXPECT_FALSE(fileExists(candidateFilePath(dir.exePath(), ElectionPage::Page1)));
}

TEST(PageFiles, RefusedTallyWriteChangesNothing) {
    KioskDir dir(false);
    const std::string path = tallyFilePath(dir.exePath(), ElectionPage::Page1);
    // The stored counts are 1 to 10, so writing zeros is a real change and cannot be skipped as
    // one that alters nothing.
    const std::string before = sectionBytes("Prezident", namesWithPrefix("")) + "[MinObr]\r\n";
    writeFileBytes(path, before);
    // Only the file loses its write bit. The folder stays writable, so replacing the file by a
    // rename would still be permitted; the refusal has to heed the mode of the file itself.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    try {
        writePageTallies(dir.exePath(), ElectionPage::Page1, PageTallies{});
        ADD_FAILURE() << "no error for a read-only tally file";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + path);
    }
    EXPECT_EQ(readFileBytes(path), before);
    // The refused store must not leave a temporary behind either.
    EXPECT_EQ(listFolder(dir.folder()), "urnacount1.ini");
}

// A store that would change nothing a reader sees commits nothing, so it goes on in a folder that
// cannot be written (no write bit: refused even for root). A different layout of the same values
// is the same; a key or file that is not there is a change.
TEST(PageFiles, AStoreThatChangesNoReadWritesNothing) {
    PageTallies counts{};
    counts[0][1] = 7;
    const std::string asWritten =
        sectionBytes("Prezident", {"0", "7", "0", "0", "0", "0", "0", "0", "0", "0"}) +
        sectionBytes("MinObr", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    // Differs from asWritten in much of its layout: LF line ends, a comment, blanks in the section
    // name, quotes, tabs, key case and key order. Read back, it gives the same twenty counts.
    std::string otherLayout = "; by hand\n[ prezident ]\nIdent1 = '7'\n";
    // Ident1 already stands above with its 7, so it is left out here; a second one would make the
    // key a duplicate.
    for (int k = 0; k < 10; ++k)
        otherLayout += (k == 1 ? "" : "ident" + std::to_string(k) + "=\"0\"  \n");
    otherLayout += "[MinObr]\n";
    for (int k = 9; k >= 0; --k)
        otherLayout += "Ident" + std::to_string(k) + "=\t0\n";
    std::string oneDiffers = asWritten;
    oneDiffers.replace(oneDiffers.find("Ident1=7"), 8, "Ident1=6");
    std::string oneMissing = asWritten;
    // The search from the end finds the last line of the second section, so erasing to the end
    // removes just that key. A missing key is applied as 0, the very count to be stored, yet its
    // absence still calls for a write.
    oneMissing.erase(oneMissing.rfind("Ident9=0\r\n"));

    struct Case {
        const char* name;
        std::optional<std::string> file;
        bool refused;
    };
    const Case cases[] = {
        {"as a store writes it", asWritten, false},
        {"the same values laid out otherwise", otherLayout, false},
        {"one count differs", oneDiffers, true},
        {"one key missing", oneMissing, true},
        {"no file", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KioskDir dir(false);
        const std::string path = tallyFilePath(dir.exePath(), ElectionPage::Page1);
        if (c.file)
            writeFileBytes(path, *c.file);
        // Without the write bit no file can be created or renamed in the folder, so a store that
        // tries to commit fails, while one that finds nothing to change goes through.
        ASSERT_EQ(chmod(dir.folder().c_str(), 0555), 0);
        bool refused = false;
        try {
            writePageTallies(dir.exePath(), ElectionPage::Page1, counts);
        } catch (const Error& error) {
            refused = true;
            EXPECT_EQ(error.message(), "Unable to write to " + path);
        }
        // Write permission comes back before the outcome is checked, since files cannot be removed
        // from the folder without it.
        ASSERT_EQ(chmod(dir.folder().c_str(), 0755), 0);
        EXPECT_EQ(refused, c.refused);
        // With no file at first, the expected text is empty, which is also how readFileBytes has
        // to report a file that is still absent.
        EXPECT_EQ(readFileBytes(path), c.file.value_or(""));
    }
}

// The same for new lists with their counts: a setup page's close that stores what both files
// hold goes on; one name that differs is a change, and the refusal leaves both files as they were.
TEST(PageFiles, ListsWithTalliesThatChangeNoReadWriteNothing) {
    KioskDir dir(false);
    const CandidateList president = namesWithPrefix("\xC8");
    const PageTallies counts{};
    // This first store runs while the folder is writable and creates the files that the later
    // calls are compared with.
    writePageListsWithTallies(dir.exePath(), ElectionPage::Page1, {&president, nullptr}, counts);
    const std::string candidatePath = candidateFilePath(dir.exePath(), ElectionPage::Page1);
    const std::string tallyPath = tallyFilePath(dir.exePath(), ElectionPage::Page1);
    const std::string candidates = readFileBytes(candidatePath);
    const std::string tallies = readFileBytes(tallyPath);
    ASSERT_EQ(chmod(dir.folder().c_str(), 0555), 0);

    EXPECT_NO_THROW(writePageListsWithTallies(dir.exePath(), ElectionPage::Page1,
                                              {&president, nullptr}, counts));
    CandidateList renamed = president;
    // Only the tenth name changes. The counts stay the same, so the candidate file is the one that
    // needs writing and the one named in the error.
    renamed[9] = "#";
    try {
        writePageListsWithTallies(dir.exePath(), ElectionPage::Page1, {&renamed, nullptr}, counts);
        ADD_FAILURE() << "no error for a changed list in a read-only folder";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + candidatePath);
    }
    ASSERT_EQ(chmod(dir.folder().c_str(), 0755), 0);
    EXPECT_EQ(readFileBytes(candidatePath), candidates);
    EXPECT_EQ(readFileBytes(tallyPath), tallies);
}

}  // namespace
}  // namespace urna
