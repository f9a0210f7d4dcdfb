// Check-in on the shared election: a name is accepted once over all kiosks and letter cases.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "base/codec.h"
#include "server/server_fixture.h"

namespace urna::test {
namespace {

using server::ServerElection;

TEST_F(ServerTest, NameIsAcceptedOnceOverKiosksAndLetterCase) {
    auto first = kiosk();
    auto second = kiosk();
    EXPECT_TRUE(first->checkIn("Иванов Иван").accepted);
    EXPECT_FALSE(second->checkIn("иВАНОВ иВАН").accepted);
    EXPECT_FALSE(first->checkIn("Иванов Иван").accepted);
    // Ё and ё are one letter; Е is another, and so is a blank more.
    EXPECT_TRUE(first->checkIn("Ёлкин Пётр").accepted);
    EXPECT_FALSE(second->checkIn("ёЛКИН ПЁТР").accepted);
    EXPECT_TRUE(second->checkIn("Елкин Петр").accepted);
    EXPECT_TRUE(second->checkIn(" Иванов Иван").accepted);
    // Letters that windows-1251 lacks are kept, and their case is folded too.
    EXPECT_TRUE(first->checkIn("Ұлан Қасым").accepted);
    EXPECT_TRUE(second->checkIn("Үлан Ғасым").accepted);
    EXPECT_FALSE(second->checkIn("ҰЛАН ҚАСЫМ").accepted);
    EXPECT_TRUE(first->checkIn("王伟").accepted);
    EXPECT_TRUE(second->checkIn("李娜").accepted);
    // The voters table holds the folded names alone.
    EXPECT_EQ(adminSql("SELECT string_agg(folded_name, '|' ORDER BY folded_name COLLATE \"C\") "
                       "FROM urna.voters"),
              " иванов иван|елкин петр|иванов иван|ёлкин пётр|үлан ғасым|ұлан қасым|李娜|王伟");
    EXPECT_EQ(adminSql("SELECT count(*) FROM information_schema.columns "
                       "WHERE table_schema = 'urna' AND table_name = 'voters'"),
              "1");
}

TEST_F(ServerTest, EmptyNameAndOddBytesCheckInAsTheyAre) {
    auto election = kiosk();
    EXPECT_TRUE(election->checkIn("").accepted);
    EXPECT_FALSE(election->checkIn("").accepted);
    // Every character of windows-1251 but NUL, and others, go to the server as a name of their own.
    std::string allBytes;
    for (int byte = 1; byte < 256; ++byte)
        allBytes += static_cast<char>(byte);
    const std::string name = cp1251ToUtf8(allBytes) + "ҰӘ王😀";
    EXPECT_TRUE(election->checkIn(name).accepted);
    EXPECT_FALSE(election->checkIn(name).accepted);
    // A NUL would cut the name short on its way: refused, nothing stored.
    EXPECT_EQ(errorOf([&] { election->checkIn(std::string("Ab\0c", 4)); }),
              "Текст содержит нулевой символ, сервер выборов его не примет");
    EXPECT_TRUE(election->checkIn("Ab").accepted);
}

TEST_F(ServerTest, ConcurrentCheckInsOfOneNameAcceptItOnce) {
    constexpr int kKiosks = 4;
    constexpr int kNames = 40;
    std::vector<std::unique_ptr<ServerElection>> kiosks;
    for (int i = 0; i < kKiosks; ++i) {
        kiosks.push_back(kiosk());
        kiosks.back()->listsVersion();  // connected before the race starts
    }
    std::atomic<int> accepted[kNames] = {};
    std::barrier start(kKiosks);
    std::vector<std::thread> threads;
    for (int k = 0; k < kKiosks; ++k) {
        threads.emplace_back([&, k] {
            for (int n = 0; n < kNames; ++n) {
                start.arrive_and_wait();
                // Each kiosk types the name in its own letter case.
                std::string name = "Ученик номер " + std::to_string(n);
                if (k % 2)
                    name = "уЧЕНИК НОМЕР " + std::to_string(n);
                if (kiosks[k]->checkIn(name).accepted)
                    ++accepted[n];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int n = 0; n < kNames; ++n)
        EXPECT_EQ(accepted[n].load(), 1) << "name " << n;
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), std::to_string(kNames));
}

}  // namespace
}  // namespace urna::test
