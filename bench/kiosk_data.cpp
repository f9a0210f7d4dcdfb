#include "kiosk_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "election/codec.h"
#include "election/paths.h"
#include "election/voter_markers.h"

namespace urna::bench {
namespace {

constexpr std::array<const char*, 10> kSurnames{"Иванов",   "Смирнова", "Кузнецов", "Попова",
                                                "Васильев", "Петрова",  "Соколов",  "Ёлкина",
                                                "Морозов",  "Новикова"};
constexpr std::array<const char*, 10> kFirstNames{
    "Пётр", "Анна", "Александр", "Мария", "Иван", "Екатерина", "Лев", "Юлия", "Никита", "Софья"};

}  // namespace

int candidateCount(PostId post) {
    return 4 + static_cast<int>(post);  // 4 to 9: every post has empty slots, none is full
}

std::string candidateName(PostId post, int slot) {
    if (slot > candidateCount(post))
        return std::string(kEmptySlot);
    const int index = static_cast<int>(post) * 10 + slot;
    return utf8ToCp1251(std::string(kSurnames[index % 10]) + " " + kFirstNames[index / 10 % 10] +
                        ", " + std::to_string(5 + index % 7) + "Б");
}

void writeElectionFiles(const std::string& exePath) {
    for (const ElectionPage page : kPages) {
        std::string candidates;
        std::string tallies;
        for (const PostId post : postsOf(page)) {
            const PostInfo& info = postInfo(post);
            candidates += std::string("[") + info.candidateSectionWritten + "]\r\n";
            tallies += std::string("[") + info.tallySection + "]\r\n";
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                candidates += slotKey(slot) + "=" + candidateName(post, slot) + "\r\n";
                const int votes = slot <= candidateCount(post) ? 1200 / (slot + 1) : 0;
                tallies += slotKey(slot) + "=" + std::to_string(votes) + "\r\n";
            }
            candidates += "\r\n";
            tallies += "\r\n";
        }
        test::writeFileBytes(candidateFilePath(exePath, page), candidates);
        test::writeFileBytes(tallyFilePath(exePath, page), tallies);
    }
}

std::string voterName(int index) {
    return utf8ToCp1251(std::string(kSurnames[index % 10]) + " " + kFirstNames[index / 10 % 10] +
                        " " + std::to_string(index));
}

void writeMarkers(const std::string& exePath, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const std::string path = *markerPath(exePath, voterName(i));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, kMarkerContent.data(), kMarkerContent.size()) ==
                                            static_cast<ssize_t>(kMarkerContent.size());
        if (fd >= 0)
            ::close(fd);
        if (!written)
            throw std::runtime_error("cannot write " + path);
    }
}

ElectionKiosk::ElectionKiosk(int markerCount) : m_markerCount(markerCount) {
    writeElectionFiles(exePath());
    writeMarkers(exePath(), 0, markerCount);
}

}  // namespace urna::bench
