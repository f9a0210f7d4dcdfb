/*
 * Checks the marker files that record who has voted: one file in the voters folder, named after
 * the voter with ".txt" added. The tests write markers through writeVoterMarker or straight into
 * the folder, then ask voterMarkerExists, which has to give the folder's present state in any
 * letter case. Tables of names use a new kiosk folder for each row, so one row's markers cannot
 * answer for another. Failed writes are compared by their full message, with writeFailure catching
 * it and cannotCreate building the expected text.
 */
#include "folder_store/voter_markers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

namespace fs = std::filesystem;
using test::KioskDir;
using test::listFolder;
using test::readFileBytes;
using test::writeFileBytes;

// The message of the error that writeVoterMarker raises, or "" when it raises none.
std::string writeFailure(const KioskDir& kiosk, std::string_view name) {
    // Only Error is caught, so an exception of another type goes on to fail the test and is not
    // mistaken for a refusal.
    try {
        writeVoterMarker(kiosk.exePath(), name);
    } catch (const Error& error) {
        return error.message();
    }
    return "";
}

std::string cannotCreate(const std::string& path, const std::string& cause) {
    return "Cannot create file \"" + path + "\". " + cause;
}

TEST(VoterMarkers, NewMarkerHoldsSevenBytesUnderItsUtf8Name) {
    KioskDir kiosk;
    const std::string name = "Иванов Пётр";
    EXPECT_EQ(*markerPath(kiosk.exePath(), name), kiosk.path("voters/Иванов Пётр.txt"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), name));

    writeVoterMarker(kiosk.exePath(), name);

    // The listing must hold this one name, so a temporary file left behind by the write would show
    // here.
    EXPECT_EQ(listFolder(kiosk.path("voters")), "Иванов Пётр.txt");
    EXPECT_EQ(readFileBytes(kiosk.path("voters/Иванов Пётр.txt")), "voted\r\n");
    struct stat st {};
    ASSERT_EQ(stat(kiosk.path("voters/Иванов Пётр.txt").c_str(), &st), 0);
    // Seven bytes are the five letters of "voted" plus CR and LF; the name's Cyrillic letters do
    // not affect the size.
    EXPECT_EQ(st.st_size, 7);
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), name));
}

// An empty name is not refused: it becomes a file whose whole name is the ending.
TEST(VoterMarkers, EmptyNameIsTheFileDotTxt) {
    KioskDir kiosk;
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), ""));
    writeVoterMarker(kiosk.exePath(), "");
    EXPECT_EQ(listFolder(kiosk.path("voters")), ".txt");
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), ""));
}

TEST(VoterMarkers, ExistingMarkerIsLeftAsItIs) {
    KioskDir kiosk;
    writeFileBytes(kiosk.path("voters/N.txt"), "by hand");
    EXPECT_EQ(writeFailure(kiosk, "N"), cannotCreate(kiosk.path("voters/N.txt"), "File exists"));
    // The write must fail without truncating or replacing the file, even though its content is not
    // what a marker normally holds.
    EXPECT_EQ(readFileBytes(kiosk.path("voters/N.txt")), "by hand");
}

TEST(VoterMarkers, FolderNamedLikeTheMarkerIsNoMarkerAndBlocksTheWrite) {
    KioskDir kiosk;
    fs::create_directory(kiosk.path("voters/N.txt"));
    // The two calls differ on purpose: a folder is no proof of a vote, yet its name is taken, so
    // the same voter is reported as absent and still cannot be written.
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "N"));
    EXPECT_EQ(writeFailure(kiosk, "N"), cannotCreate(kiosk.path("voters/N.txt"), "File exists"));
    EXPECT_TRUE(fs::is_directory(kiosk.path("voters/N.txt")));
    EXPECT_EQ(listFolder(kiosk.path("voters")), "N.txt");
}

// Letter case does not count, in any alphabet; every other difference does.
TEST(VoterMarkers, CaseVariantsAreOneVoter) {
    struct Case {
        const char* written;
        const char* asked;
        bool sameVoter;
    };
    // The first name is written and the second asked for. The "?лан ?асым" row fails if letters
    // outside windows-1251 are flattened to question marks, and the rows with "*" and "?" fail if
    // a name is used as a search pattern. Spaces count wherever they stand, and "Е" and "Ё" stay
    // two letters.
    const Case cases[] = {
        {"Ivanov Petr", "Ivanov Petr", true},
        {"Ivanov Petr", "IVANOV PETR", true},
        {"ivanov petr", "IvAnOv PeTr", true},
        {"Иванов Пётр", "иванов пётр", true},
        {"Иванов Пётр", "ИВАНОВ ПЁТР", true},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя", true},
        {"Ёлкин", "ёЛКИН", true},
        {"ЎЇЄІЂЃЉЊЌЋЏЈҐЅ", "ўїєіђѓљњќћџјґѕ", true},
        {"ўїєіђѓљњќћџјґѕ", "ЎЇЄІЂЃЉЊЌЋЏЈҐЅ", true},
        {"Ұлан Қасым", "ұЛАН ҚАСЫМ", true},
        {"Ұлан Қасым", "Үлан Ғасым", false},  // letters windows-1251 lacks are letters all the same
        {"?лан ?асым", "Ұлан Қасым", false},
        {"Şəhla Ağayeva", "ŞƏHLA AĞAYEVA", true},
        {"王伟", "李娜", false},
        {"Ivanov", "Ivanova", false},
        {"Ivanov", "Ivanox", false},
        {"Елкин", "Ёлкин", false},
        {"Иванов", "Йванов", false},
        {"Ivanov", "Иvanov", false},
        {"І", "I", false},  // Cyrillic and Latin I look alike but are two letters
        {"Ivanov", " Ivanov", false},
        {"Ivanov", "Ivanov ", false},
        {"Ivanov  Petr", "Ivanov Petr", false},
        {"a*", "ab", false},
        {"a?", "ab", false},
        {"ab", "a?", false},
        {"ab", "*", false},
        {"ab", "a*", false},
        {"a*", "A*", true},
        {"?", "?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.written) + " / " + c.asked);
        KioskDir kiosk;
        writeVoterMarker(kiosk.exePath(), c.written);
        EXPECT_EQ(voterMarkerExists(kiosk.exePath(), c.asked), c.sameVoter);
    }
}

TEST(VoterMarkers, CaseVariantIsFoundAmongManyMarkers) {
    KioskDir kiosk;
    // The numbers run from 0 to 299, so "voter 300" below is the first one that must be missing.
    for (int i = 0; i < 300; ++i)
        writeVoterMarker(kiosk.exePath(), "Voter " + std::to_string(i));
    writeVoterMarker(kiosk.exePath(), "Соколова Анна");
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "СОКОЛОВА АННА"));
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "voter 123"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "Соколов Анна"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "voter 300"));
}

TEST(VoterMarkers, FolderWithACaseVariantNameIsNoMarker) {
    KioskDir kiosk;
    fs::create_directory(kiosk.path("voters/ivanov.txt"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "Ivanov"));
    // On a case-sensitive file system "Ivanov.txt" can be created beside the folder "ivanov.txt".
    // The lookup that follows has to pass over the folder and still find the file, although both
    // names are equal once case is ignored.
    writeVoterMarker(kiosk.exePath(), "Ivanov");
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "IVANOV"));
}

// The folder is indexed on the first look at it; whatever changes in it by hand later is seen.
TEST(VoterMarkers, ChangesMadeByHandBetweenChecksAreSeen) {
    KioskDir kiosk;
    const std::string& exe = kiosk.exePath();
    writeVoterMarker(exe, "Petrov");
    // This first look comes before the changes below, so each of them has to reach an index that
    // already exists.
    EXPECT_FALSE(voterMarkerExists(exe, "Ivanov"));

    writeFileBytes(kiosk.path("voters/ivanov.txt"), "voted\r\n");
    EXPECT_TRUE(voterMarkerExists(exe, "Ivanov"));
    fs::remove(kiosk.path("voters/ivanov.txt"));
    EXPECT_FALSE(voterMarkerExists(exe, "Ivanov"));

    // A folder made after the index was built must be told apart from a file, just as one that was
    // there from the start.
    fs::create_directory(kiosk.path("voters/IVANOV.txt"));
    EXPECT_FALSE(voterMarkerExists(exe, "Ivanov"));
    fs::remove(kiosk.path("voters/IVANOV.txt"));
    // A rename inside the folder is two changes in one: the new name must be found and the old one
    // must be gone.
    fs::rename(kiosk.path("voters/Petrov.txt"), kiosk.path("voters/IvAnOv.txt"));
    EXPECT_TRUE(voterMarkerExists(exe, "Ivanov"));
    EXPECT_FALSE(voterMarkerExists(exe, "PETROV"));
    // Moving the file out of the folder counts as removal, although the file itself still exists.
    fs::rename(kiosk.path("voters/IvAnOv.txt"), kiosk.path("IvAnOv.txt"));
    EXPECT_FALSE(voterMarkerExists(exe, "Ivanov"));

    // A new voters folder in place of the old one.
    fs::rename(kiosk.path("voters"), kiosk.path("old voters"));
    // The replaced folder is empty by now, so the next check would pass even with an index of the
    // old one. The file written after it is what shows that the new folder is being followed.
    fs::create_directory(kiosk.path("voters"));
    EXPECT_FALSE(voterMarkerExists(exe, "Ivanov"));
    writeFileBytes(kiosk.path("voters/IVANOV.txt"), "voted\r\n");
    EXPECT_TRUE(voterMarkerExists(exe, "ivanov"));
    fs::remove_all(kiosk.path("voters"));
    EXPECT_FALSE(voterMarkerExists(exe, "ivanov"));
}

// Moving the kiosk's folder tells the old voters folder nothing; a new kiosk folder of the same
// name has other voters.
TEST(VoterMarkers, KioskFolderMovedAndReplaced) {
    KioskDir kiosk(/*withVotersFolder=*/false);
    // The kiosk lies one level down so that its whole folder can be renamed while the test's own
    // folder stays. Only the path of the executable is used; no such file is created.
    const std::string exe = kiosk.path("kiosk/urna");
    fs::create_directories(kiosk.path("kiosk/voters"));
    writeFileBytes(kiosk.path("kiosk/voters/ivanov.txt"), "voted\r\n");
    EXPECT_TRUE(voterMarkerExists(exe, "IVANOV"));
    EXPECT_FALSE(voterMarkerExists(exe, "PETROV"));

    fs::rename(kiosk.path("kiosk"), kiosk.path("moved"));
    fs::create_directories(kiosk.path("kiosk/voters"));
    writeFileBytes(kiosk.path("kiosk/voters/petrov.txt"), "voted\r\n");
    // The two folders hold different voters, so an index kept from the moved folder would give the
    // wrong answer to both questions.
    EXPECT_TRUE(voterMarkerExists(exe, "PETROV"));
    EXPECT_FALSE(voterMarkerExists(exe, "IVANOV"));
}

// More changes between two checks than the kernel queues notices of (16384 by default).
TEST(VoterMarkers, ManyMarkersAddedByHandAtOnce) {
    KioskDir kiosk;
    // Asking first builds the index while the folder is empty, so the files below arrive as
    // changes to it and not as part of the first read.
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "Voter 16999"));
    // Each new file gives at least one notice, so 17000 files exceed the default queue of 16384
    // and some notices are lost. The lookups must then still find both the first and the last
    // file.
    for (int i = 0; i < 17000; ++i)
        writeFileBytes(kiosk.path("voters/voter " + std::to_string(i) + ".txt"), "voted\r\n");
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "Voter 16999"));
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "VOTER 0"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "Voter 17000"));
}

// A link to a marker counts as the marker, as a file test that follows links sees it; a link to
// nothing or to a folder does not.
TEST(VoterMarkers, LinksCountWhenTheyLeadToAFile) {
    KioskDir kiosk;
    writeFileBytes(kiosk.path("elsewhere.txt"), "voted\r\n");
    fs::create_directory(kiosk.path("folder"));
    fs::create_symlink(kiosk.path("elsewhere.txt"), kiosk.path("voters/Linked.txt"));
    fs::create_symlink(kiosk.path("nothing.txt"), kiosk.path("voters/Dangling.txt"));
    fs::create_symlink(kiosk.path("folder"), kiosk.path("voters/Folder.txt"));

    // The exact name and a case variant are asked for separately, because an exact name can be
    // answered without reading the folder. Both ways have to follow the link and agree on what it
    // leads to.
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "Linked"));
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "LINKED"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "Dangling"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "DANGLING"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "Folder"));
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "folder"));
    // A dangling link is in the way of the write; the file it names is not created.
    EXPECT_NE(writeFailure(kiosk, "Dangling"), "");
    // Opening the link for writing could have created its target, so the refusal alone is not
    // enough.
    EXPECT_FALSE(fs::exists(kiosk.path("nothing.txt")));
}

TEST(VoterMarkers, NamesThatWouldLeaveTheFolderAreRefused) {
    // The last name needs its length given: without it the string would end at the zero byte and
    // be just "a".
    const std::string names[] = {"a/b",      "a\\b", "a:b", "../urna",
                                 "..\\urna", "C:x",  "/",   std::string("a\0b", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        KioskDir kiosk;
        // These files lie where a plainly joined path would lead: "a/b" to voters/a/b.txt and
        // "../urna" to urna.txt. Without them, a lookup that left the folder would also answer
        // false, and the test would show nothing.
        fs::create_directory(kiosk.path("voters/a"));
        writeFileBytes(kiosk.path("voters/a/b.txt"), "voted\r\n");
        writeFileBytes(kiosk.path("urna.txt"), "voted\r\n");
        const std::string before =
            listFolder(kiosk.folder()) + "|" + listFolder(kiosk.path("voters"));

        EXPECT_EQ(markerPath(kiosk.exePath(), name), std::nullopt);
        EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), name));
        // The name goes into the message unchanged, and the cause is the same text for every row,
        // including the one with a zero byte.
        EXPECT_EQ(writeFailure(kiosk, name), cannotCreate(kiosk.path("voters/") + name + ".txt",
                                                          "A file name cannot contain \\, / or :"));
        EXPECT_EQ(listFolder(kiosk.folder()) + "|" + listFolder(kiosk.path("voters")), before);
    }
}

TEST(VoterMarkers, MissingVotersFolderIsNeverCreated) {
    KioskDir kiosk(/*withVotersFolder=*/false);
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "N"));
    EXPECT_EQ(writeFailure(kiosk, "N"),
              cannotCreate(kiosk.path("voters/N.txt"), "No such file or directory"));
    // The kiosk folder must stay empty: neither the lookup nor the failed write may create the
    // voters folder.
    EXPECT_EQ(listFolder(kiosk.folder()), "");
}

TEST(VoterMarkers, VotersFileInPlaceOfTheFolder) {
    KioskDir kiosk(/*withVotersFolder=*/false);
    writeFileBytes(kiosk.path("voters"), "");
    EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), "N"));
    // The cause tells this case from a missing folder: here the path component exists but is a
    // file.
    EXPECT_EQ(writeFailure(kiosk, "N"),
              cannotCreate(kiosk.path("voters/N.txt"), "Not a directory"));
}

// No write bit at all means read-only also for root, who would otherwise write anyway.
TEST(VoterMarkers, ReadOnlyVotersFolderTakesNoMarker) {
    KioskDir kiosk;
    // Written while the folder still takes files, so that the last check can show lookups working
    // in a read-only one.
    writeVoterMarker(kiosk.exePath(), "Earlier");
    // This leaves mode 0550: names can be listed and files reached, but none can be added.
    fs::permissions(kiosk.path("voters"), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(writeFailure(kiosk, "N"),
              cannotCreate(kiosk.path("voters/N.txt"), "Permission denied"));
    EXPECT_EQ(listFolder(kiosk.path("voters")), "Earlier.txt");
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), "earlier"));
}

TEST(VoterMarkers, TooLongNameIsRefusedByTheFileSystem) {
    // 251 bytes and ".txt" is the longest file name; Cyrillic letters take two bytes in UTF-8,
    // Chinese ones three.
    const auto times = [](int n, std::string_view letter) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += letter;
        return text;
    };
    // With the four bytes of ".txt", 251 letters make 255 bytes, which still fits. The other three
    // names have 252 bytes each (252 × 1, 126 × 2 and 84 × 3) and so miss by one byte, which shows
    // that bytes count and not letters.
    const std::string longest(251, 'a');
    const std::string latin(252, 'a');
    const std::string cyrillic = times(126, "Ж");
    const std::string chinese = times(84, "王");
    KioskDir kiosk;
    writeVoterMarker(kiosk.exePath(), longest);
    EXPECT_TRUE(voterMarkerExists(kiosk.exePath(), std::string(251, 'A')));
    for (const std::string& name : {latin, cyrillic, chinese}) {
        // A name too long to be stored is simply a voter without a marker, so the lookup answers
        // false and does not raise an error.
        EXPECT_FALSE(voterMarkerExists(kiosk.exePath(), name));
        // markerPath still gives a path for such a name; the length is refused only when the file
        // is created.
        EXPECT_EQ(writeFailure(kiosk, name),
                  cannotCreate(*markerPath(kiosk.exePath(), name), "File name too long"));
    }
    EXPECT_EQ(listFolder(kiosk.path("voters")), longest + ".txt");
}

}  // namespace
}  // namespace urna
