// A disk that refuses the folder's sync after the rename has replaced the file: the write has
// happened, so it must not be reported as refused (a ballot page would then roll back a count the
// file already holds). The fault is injected by interposing fsync in this test program; every
// other call goes on to the system's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "election/atomic_file.h"
#include "election/ini_file.h"
#include "support/kiosk_dir.h"

namespace {

std::atomic<int> g_folderSyncFailures{0};

}  // namespace

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto systemFsync = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (g_folderSyncFailures > 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        --g_folderSyncFailures;
        errno = EIO;
        return -1;
    }
    return systemFsync(fd);
}

namespace urna {
namespace {

TEST(FolderSyncFault, AFailingSyncAfterTheRenameIsNoRefusal) {
    test::KioskDir dir(false);
    const std::string path = dir.path("urnacount1.ini");
    test::writeFileBytes(path, "[Prezident]\r\nIdent0=7\r\n");
    for (const int failures : {1, 5}) {
        SCOPED_TRACE(failures);
        g_folderSyncFailures = failures;
        IniFile file(path);
        file.WriteString("Prezident", "Ident0", std::to_string(8 + failures));
        EXPECT_NO_THROW(file.release());
        EXPECT_LT(g_folderSyncFailures, failures) << "the folder's sync was tried";
        g_folderSyncFailures = 0;
        EXPECT_EQ(test::readFileBytes(path),
                  "[Prezident]\r\nIdent0=" + std::to_string(8 + failures) + "\r\n");
        EXPECT_EQ(test::listFolder(dir.folder()), "urnacount1.ini");
    }
}

}  // namespace
}  // namespace urna
