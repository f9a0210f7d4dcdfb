#include "delay_proxy.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace urna::bench {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_un unixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// What one direction has read and not yet passed on, each piece with the moment it is due.
class InFlight {
public:
    struct Piece {
        Clock::time_point due;
        std::string bytes;  // empty: the sender closed its side
    };

    void push(Piece piece) {
        {
            std::lock_guard lock(m_mutex);
            m_pieces.push_back(std::move(piece));
        }
        m_arrived.notify_one();
    }
    Piece pop() {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_pieces.empty(); });
        Piece piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        return piece;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Piece> m_pieces;
};

bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        // A peer gone is an end like any other, not a SIGPIPE that ends the benchmark.
        const ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A sleep overshoots by the time the scheduler takes to wake the thread (a tenth of a millisecond
// on a virtual machine), which would count as the network's: the last stretch is spun instead.
void waitUntil(Clock::time_point due) {
    constexpr std::chrono::microseconds kSpun{150};
    std::this_thread::sleep_until(due - kSpun);
    while (Clock::now() < due)
        std::this_thread::yield();
}

// Passes what from sends on to to, each piece delay after it came, until from closes.
void forward(int from, int to, std::chrono::microseconds delay) {
    InFlight inFlight;
    std::thread sender([&] {
        for (;;) {
            InFlight::Piece piece = inFlight.pop();
            waitUntil(piece.due);
            if (piece.bytes.empty() || !writeAll(to, piece.bytes)) {
                ::shutdown(to, SHUT_WR);
                return;
            }
        }
    });
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        const Clock::time_point due = Clock::now() + delay;
        if (got <= 0) {
            inFlight.push({due, {}});
            break;
        }
        inFlight.push({due, std::string(buffer, static_cast<size_t>(got))});
    }
    sender.join();
}

}  // namespace

DelayProxy::DelayProxy(std::string serverSocket, int port, std::chrono::microseconds roundTrip)
    : m_serverSocket(std::move(serverSocket)), m_oneWay(roundTrip / 2) {
    char pattern[] = "/tmp/urna-delay-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = unixAddress(m_folder + "/.s.PGSQL." + std::to_string(port));
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0)
        throw std::runtime_error("the delaying proxy cannot listen in " + m_folder);
    std::thread([this, listener] { acceptConnections(listener); }).detach();
}

void DelayProxy::acceptConnections(int listener) const {
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = unixAddress(m_serverSocket);
        if (server < 0 ||
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        std::thread([client, server, oneWay = m_oneWay] {
            std::thread answers([&] { forward(server, client, oneWay); });
            forward(client, server, oneWay);
            answers.join();
            ::close(client);
            ::close(server);
        }).detach();
    }
}

}  // namespace urna::bench
