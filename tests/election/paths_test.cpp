/*
 * Checks how the program derives the paths of its data files and voters folder from the
 * executable's own path. The first two tests pin the string splitting, and the later ones pin the
 * names built for particular election pages. Only the last test asks the running process for its
 * real path.
 */
#include "folder_store/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace urna {
namespace {

// The new ending is appended as given, with no dot added: "/x/app.exe" with "count3.ini" gives
// "/x/appcount3.ini". Only the last dot after the last slash counts, so "/data.1/app" keeps its
// folder whole, while "/x/.app" loses its entire name.
TEST(Paths, ChangeFileExtReplacesOnlyTheFileNamesExtension) {
    const struct {
        const char* path;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"/x/app.exe", "count3.ini", "/x/appcount3.ini"},
        {"/x/app.new.exe", "kandidat1.ini", "/x/app.newkandidat1.ini"},
        {"/x/app.new", "kandidat1.ini", "/x/appkandidat1.ini"},
        {"/data.1/app", "kandidat1.ini", "/data.1/appkandidat1.ini"},
        {"/x/app.", "count1.ini", "/x/appcount1.ini"},
        {"/x/.app", "count1.ini", "/x/count1.ini"},
        {"/x/", "count1.ini", "/x/count1.ini"},
        {"app", "count1.ini", "appcount1.ini"},
        {"app.exe", ".ini", "app.ini"},
        {"", "count1.ini", "count1.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.expected) << c.path;
}

// The folder keeps its closing slash, so folder plus name gives back the path: "/x/" + "app.exe".
TEST(Paths, FolderAndNameParts) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/x/app.exe", "/x/", "app.exe"},
        {"/data.1/app", "/data.1/", "app"},
        {"/app", "/", "app"},
        {"/x/y/", "/x/y/", ""},
        {"app", "", "app"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    }
}

TEST(Paths, DataFilesLieBesideTheExecutable) {
    EXPECT_EQ(candidateFilePath("/x/app.exe", ElectionPage::Page1), "/x/appkandidat1.ini");
    EXPECT_EQ(candidateFilePath("/x/app.exe", ElectionPage::Page2), "/x/appkandidat2.ini");
    EXPECT_EQ(candidateFilePath("/x/app.exe", ElectionPage::Page3), "/x/appkandidat3.ini");
    EXPECT_EQ(tallyFilePath("/x/app.exe", ElectionPage::Page1), "/x/appcount1.ini");
    EXPECT_EQ(tallyFilePath("/x/app.exe", ElectionPage::Page3), "/x/appcount3.ini");
    EXPECT_EQ(candidateFilePath("/x/app.new.exe", ElectionPage::Page1), "/x/app.newkandidat1.ini");
    EXPECT_EQ(tallyFilePath("/x/app.new.exe", ElectionPage::Page1), "/x/app.newcount1.ini");
    EXPECT_EQ(candidateFilePath("/data.1/app", ElectionPage::Page1), "/data.1/appkandidat1.ini");
    EXPECT_EQ(tallyFilePath("/opt/kiosk/urna", ElectionPage::Page2), "/opt/kiosk/urnacount2.ini");
}

// The executable's name plays no part here, unlike in the data files' names.
TEST(Paths, VotersFolderIsBesideTheExecutable) {
    EXPECT_EQ(votersFolder("/x/app.exe"), "/x/voters/");
    EXPECT_EQ(votersFolder("/data.1/app"), "/data.1/voters/");
    EXPECT_EQ(votersFolder("/urna"), "/voters/");
}

TEST(Paths, ExecutablePathIsThisTestProgram) {
    const std::string path = executablePath();
    EXPECT_EQ(path.front(), '/');
    // This ties the test to its binary's name: renaming the target breaks it.
    EXPECT_EQ(ExtractFileName(path), "election_tests");
}

}  // namespace
}  // namespace urna
