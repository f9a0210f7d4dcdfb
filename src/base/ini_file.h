// An INI file with the semantics of the Windows profile-string functions, bound to one full path.
// A handler opens one at its start and releases it at its end. The file is read once, at the first
// call; all writes of one object reach the disk together, as one atomic and durable replace, when
// it is released. A read after a write of the same object sees the write.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace urna {

// A line that no read can reach, for the checks that tell people of it.
struct IgnoredIniLine {
    enum class Reason {
        ByteOrderMark,    // the file starts with a UTF-8 byte-order mark, which hides the line
        NotSectionOrKey,  // neither a "[section]" header nor a "key=value" line
        OutsideSection,   // a key before the first header
        RepeatedSection,  // a later header of a section already seen: its keys are never read
        RepeatedKey,      // a later line of a key its section already has
    };
    Reason reason;
    int number = 0;    // 1 for the file's first line
    std::string text;  // the line as stored, without its line end
};

class IniFile {
public:
    explicit IniFile(std::string path, FileSystem& fileSystem = systemFileSystem());
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    // Writes not yet released are dropped: a handler that ends by an error changes no file.
    ~IniFile();

    const std::string& path() const { return m_path; }

    // Reads the file now. A file that is there but cannot be read (no permission, a folder in its
    // place, a read error) raises "Cannot open file "%s". %s" with the full path and the cause; a
    // missing file is no error. Without this call such a file reads as missing.
    void openForReading();

    // The value of key in section, or def when the file, section or key is missing; cut to 2047
    // characters. Section and key names compare without regard to letter case.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def);
    // As ReadString, but says when the key is missing instead of returning a default.
    std::optional<std::string> find(std::string_view section, std::string_view key);

    // The lines every read passes over, in file order. Blank lines and comments (";" first) are
    // not among them. Reads and writes stay as they are: this only tells of them.
    std::vector<IgnoredIniLine> ignoredLines();

    // Stores one value (replacing the key's line in place, or adding the key at the end of its
    // section, or the section at the end of the file). A value holding CR, LF or NUL raises
    // "Unable to write to %s" and stores nothing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key's line (the first one naming it in its section), as a write does with no
    // value: a missing file, section or key is left as it is. The section's header stays.
    void DeleteKey(std::string_view section, std::string_view key);

    // Commits every write made so far: temporary file in the same folder, fsync, rename over the
    // file, fsync of the folder, the old file's permission bits kept. A read-only file or folder
    // (no write bit at all, whoever runs the program), a missing folder or any refusal raises
    // "Unable to write to %s" with the full path, and the file is left as it was.
    void release();
    // Commits the writes of several files: every new content is written and synced beside its file
    // before the first rename, so a refusal of any of them (a read-only file or folder, a full
    // disk) changes none of the files. A nullptr among them stands for no file.
    static void releaseTogether(std::initializer_list<IniFile*> files);

private:
    void load();

    FileSystem& m_fileSystem;
    std::string m_path;
    bool m_loaded = false;
    int m_readError = 0;  // present but not readable: reads give defaults, writes are refused
    bool m_dirty = false;
    std::string m_content;  // the file's bytes, with the writes made so far
};

// What a value that WriteString stores reads back as: without the blanks at its ends and a pair of
// quotes around it, cut to 2047 characters. A store kept elsewhere gives its names back so too.
std::string iniValueAsRead(std::string_view written);

}  // namespace urna
