#include "base/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "base/atomic_file.h"
#include "base/error.h"

namespace urna {
namespace {

// The longest text a read returns: the 2048-byte buffer of the profile functions, less its NUL.
constexpr size_t kMaxResultLength = 2047;
constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The profile functions take C strings: a name ends at its first NUL.
std::string_view untilNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view callName(std::string_view name) {
    return trimBlanks(untilNul(name));
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string cutToResultLength(std::string_view text) {
    return std::string(text.substr(0, kMaxResultLength));
}

// One physical line. CR, LF and CR LF all end a line; the last line may have no end.
struct Line {
    size_t begin = 0;
    size_t end = 0;   // where the line end starts
    size_t next = 0;  // where the next line starts
    bool terminated() const { return next > end; }
};

Line lineAt(const std::string& content, size_t begin) {
    Line line{begin, content.size(), content.size()};
    const size_t end = content.find_first_of(kNewLine, begin);
    if (end == std::string::npos)
        return line;
    line.end = end;
    line.next = end + 1;
    if (content[end] == '\r' && line.next < content.size() && content[line.next] == '\n') {
        ++line.next;
    }
    return line;
}

// What a line means. Its content ends at the first NUL; a line that starts (after blanks) with
// "[" and holds a "]" is a header named by the text up to the last "]"; any other line is a key
// line when it holds "=", the key being the text before the first "=". Comments need no rule of
// their own: a line starting with ";" names a key starting with ";", which only such a key matches.
struct LineMeaning {
    enum class Kind { Blank, Header, Key, Other };
    Kind kind = Kind::Blank;
    std::string_view name;   // section or key name; for Other the whole trimmed content
    std::string_view value;  // key lines: trimmed, quotes still on
    size_t keptLength = 0;   // key lines: the bytes up to and including "="; Other: the content
};

LineMeaning meaningOf(std::string_view text) {
    const std::string_view content = untilNul(text);
    const std::string_view trimmed = trimBlanks(content);
    LineMeaning meaning;
    if (trimmed.empty())
        return meaning;
    if (trimmed.front() == '[') {
        const size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            meaning.kind = LineMeaning::Kind::Header;
            meaning.name = trimBlanks(trimmed.substr(1, close - 1));
            return meaning;
        }
    }
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        meaning.kind = LineMeaning::Kind::Other;
        meaning.name = trimmed;
        meaning.keptLength = content.size();
        return meaning;
    }
    meaning.kind = LineMeaning::Kind::Key;
    meaning.name = trimBlanks(content.substr(0, equals));
    meaning.value = trimBlanks(content.substr(equals + 1));
    meaning.keptLength = equals + 1;
    return meaning;
}

LineMeaning meaningOf(const std::string& content, const Line& line) {
    return meaningOf(std::string_view(content).substr(line.begin, line.end - line.begin));
}

// The lines of a section: the first block of that name, from after its header to the next header.
// Keys before the first header form the block of the section with the empty name.
struct SectionBlock {
    Line header;  // begin == end == next == 0 for the block before the first header
    size_t bodyBegin = 0;
    size_t end = 0;
};

std::optional<SectionBlock> findSection(const std::string& content, std::string_view section) {
    std::optional<SectionBlock> block;
    if (section.empty())
        block = SectionBlock{};
    for (size_t at = 0; at < content.size();) {
        const Line line = lineAt(content, at);
        at = line.next;
        const LineMeaning meaning = meaningOf(content, line);
        if (meaning.kind != LineMeaning::Kind::Header)
            continue;
        if (block) {
            block->end = line.begin;
            return block;
        }
        if (sameName(meaning.name, section))
            block = SectionBlock{line, line.next, 0};
    }
    if (block)
        block->end = content.size();
    return block;
}

// Where a key is in its section: the first line that names it (a key line, or a line without "="
// holding just that name), or else the line after which a new key goes, the section's last
// non-blank line.
struct KeyPlace {
    std::optional<Line> line;
    LineMeaning meaning;
    Line lastNonBlank;  // the header when the section has no other non-blank line
};

KeyPlace findKey(const std::string& content, const SectionBlock& block, std::string_view key) {
    KeyPlace place;
    place.lastNonBlank = block.header;
    for (size_t at = block.bodyBegin; at < block.end;) {
        const Line line = lineAt(content, at);
        at = line.next;
        const LineMeaning meaning = meaningOf(content, line);
        if (meaning.kind == LineMeaning::Kind::Blank)
            continue;
        if (meaning.kind != LineMeaning::Kind::Header && sameName(meaning.name, key)) {
            place.line = line;
            place.meaning = meaning;
            return place;
        }
        place.lastNonBlank = line;
    }
    return place;
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

IniFile::IniFile(std::string path, FileSystem& fileSystem)
    : m_fileSystem(fileSystem), m_path(std::move(path)) {}

IniFile::~IniFile() = default;

void IniFile::load() {
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_fileSystem.readFile(m_path, m_content)) {
        if (errno != ENOENT)
            m_readError = errno;
        m_content.clear();
    }
}

void IniFile::openForReading() {
    load();
    if (m_readError != 0)
        throw cannotOpenFileError(m_path, std::strerror(m_readError));
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) {
    load();
    const std::optional<SectionBlock> block = findSection(m_content, callName(section));
    if (!block)
        return std::nullopt;
    // A line without "=" that names the key is the key without a value: it hides later lines of
    // that name, as it is the line a write would replace.
    const KeyPlace place = findKey(m_content, *block, callName(key));
    if (!place.line || place.meaning.kind != LineMeaning::Kind::Key)
        return std::nullopt;
    // The quotes go before the cut, so a quoted value of 2047 characters keeps them all.
    return cutToResultLength(withoutQuotes(place.meaning.value));
}

std::string iniValueAsRead(std::string_view written) {
    // WriteString refuses a NUL, so a value holding one is left whole for its store to refuse.
    if (written.find('\0') != std::string_view::npos)
        return std::string(written);
    return cutToResultLength(withoutQuotes(trimBlanks(written)));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) {
    if (std::optional<std::string> value = find(section, key))
        return std::move(*value);
    return cutToResultLength(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sectionName = callName(section);
    const std::string_view keyName = callName(key);
    // One value is one line: nothing may be injected as a line of its own.
    if (holdsLineBreakOrNul(value) || holdsLineBreakOrNul(sectionName) ||
        holdsLineBreakOrNul(keyName)) {
        throw unableToWriteError(m_path);
    }
    load();
    if (m_readError != 0)
        throw unableToWriteError(m_path);

    const std::string keyLine = std::string(keyName) + "=" + std::string(value);
    const std::optional<SectionBlock> block = findSection(m_content, sectionName);
    if (!block) {
        const char last = m_content.empty() ? '\n' : m_content.back();
        if (last != '\n' && last != '\r')
            m_content += kNewLine;
        m_content += "[" + std::string(sectionName) + "]" + std::string(kNewLine) + keyLine +
                     std::string(kNewLine);
        m_dirty = true;
        return;
    }

    const KeyPlace place = findKey(m_content, *block, keyName);
    if (place.line) {
        std::string replaced = m_content.substr(place.line->begin, place.meaning.keptLength);
        if (place.meaning.kind == LineMeaning::Kind::Other)
            replaced += "=";
        replaced += value;
        m_content.replace(place.line->begin, place.line->end - place.line->begin, replaced);
    } else {
        std::string inserted = keyLine + std::string(kNewLine);
        // Only the file's last line can lack its line end; the new line must not join it.
        if (place.lastNonBlank.next > 0 && !place.lastNonBlank.terminated())
            inserted.insert(0, kNewLine);
        m_content.insert(place.lastNonBlank.next, inserted);
    }
    m_dirty = true;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    load();
    if (m_readError != 0)
        throw unableToWriteError(m_path);
    const std::optional<SectionBlock> block = findSection(m_content, callName(section));
    if (!block)
        return;
    const KeyPlace place = findKey(m_content, *block, callName(key));
    if (!place.line)
        return;
    m_content.erase(place.line->begin, place.line->next - place.line->begin);
    m_dirty = true;
}

std::vector<IgnoredIniLine> IniFile::ignoredLines() {
    using Reason = IgnoredIniLine::Reason;
    load();
    std::vector<IgnoredIniLine> ignored;
    std::vector<std::string> sections;  // seen so far, as named
    std::vector<std::string> keys;      // of the current section
    bool inSection = false;
    bool repeatedSection = false;
    bool hiddenSection = false;
    int number = 0;
    for (size_t at = 0; at < m_content.size();) {
        const Line line = lineAt(m_content, at);
        at = line.next;
        ++number;
        const std::string text = m_content.substr(line.begin, line.end - line.begin);
        const auto note = [&](Reason reason) { ignored.push_back({reason, number, text}); };
        if (number == 1 && text.starts_with(kUtf8ByteOrderMark)) {
            note(Reason::ByteOrderMark);
            // The header it hides takes its keys along: they are told of by this line.
            hiddenSection =
                meaningOf(std::string_view(text).substr(kUtf8ByteOrderMark.size())).kind ==
                LineMeaning::Kind::Header;
            continue;
        }
        const LineMeaning meaning = meaningOf(text);
        if (meaning.kind == LineMeaning::Kind::Blank ||
            (meaning.kind != LineMeaning::Kind::Header && meaning.name.starts_with(';')))
            continue;
        if (meaning.kind == LineMeaning::Kind::Header) {
            const auto same = [&](const std::string& seen) { return sameName(seen, meaning.name); };
            hiddenSection = false;
            repeatedSection = std::ranges::any_of(sections, same);
            if (repeatedSection)
                note(Reason::RepeatedSection);
            else
                sections.emplace_back(meaning.name);
            inSection = true;
            keys.clear();
            continue;
        }
        if (repeatedSection || hiddenSection)
            continue;  // told of by its header
        if (meaning.kind == LineMeaning::Kind::Other) {
            note(Reason::NotSectionOrKey);
            continue;
        }
        if (!inSection) {
            note(Reason::OutsideSection);
            continue;
        }
        const auto same = [&](const std::string& seen) { return sameName(seen, meaning.name); };
        if (std::ranges::any_of(keys, same))
            note(Reason::RepeatedKey);
        else
            keys.emplace_back(meaning.name);
    }
    return ignored;
}

void IniFile::release() {
    releaseTogether({this});
}

void IniFile::releaseTogether(std::initializer_list<IniFile*> files) {
    std::deque<PreparedReplace> prepared;
    for (IniFile* file : files) {
        if (file == nullptr || !file->m_dirty)
            continue;
        prepared.emplace_back(file->m_path, file->m_content, kNewFileMode, file->m_fileSystem);
        if (!prepared.back().ready())
            throw unableToWriteError(file->m_path);
    }
    for (PreparedReplace& replace : prepared) {
        if (!replace.commit())
            throw unableToWriteError(replace.path());
    }
    for (IniFile* file : files) {
        if (file != nullptr)
            file->m_dirty = false;
    }
}

}  // namespace urna
