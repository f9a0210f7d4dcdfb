// A disk that refuses the folder's sync after the rename has replaced the file: the write has
// happened, so it must not be reported as refused (a ballot page would then roll back a count the
// file already holds).
#include <gtest/gtest.h>

#include <cerrno>

#include "base/ini_file.h"
#include "support/fault_file_system.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::FileCall;

TEST(FolderSyncFault, AFailingSyncAfterTheRenameIsNoRefusal) {
    test::KioskDir dir(false);
    const std::string path = dir.path("urnacount1.ini");
    test::writeFileBytes(path, "[Prezident]\r\nIdent0=7\r\n");
    for (const int failures : {1, 5}) {
        SCOPED_TRACE(failures);
        test::FaultFileSystem disk;
        disk.failCalls(FileCall::SyncFolder, EIO, 1, failures);
        IniFile file(path, disk);
        file.WriteString("Prezident", "Ident0", std::to_string(8 + failures));
        EXPECT_NO_THROW(file.release());
        EXPECT_GT(disk.calls(FileCall::SyncFolder), 0) << "the folder's sync was tried";
        EXPECT_EQ(test::readFileBytes(path),
                  "[Prezident]\r\nIdent0=" + std::to_string(8 + failures) + "\r\n");
        EXPECT_EQ(test::listFolder(dir.folder()), "urnacount1.ini");
    }
}

}  // namespace
}  // namespace urna
