// A network between a kiosk and the benchmarks' server, made on this machine: a proxy with a unix
// socket of its own that passes every byte on to the server's socket, and every answer back, each
// way half a round trip later. Bytes keep their order and nothing limits their rate: the delay is
// what a school network adds, not its bandwidth.
#pragma once

#include <chrono>
#include <string>

namespace urna::bench {

class DelayProxy {
public:
    // Listens at once on "<folder>/.s.PGSQL.<port>" (a fresh folder under /tmp) and forwards each
    // connection to serverSocket. Its threads run until the program ends.
    DelayProxy(std::string serverSocket, int port, std::chrono::microseconds roundTrip);
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // The socket folder: the connection string's host, with the server's port.
    const std::string& folder() const { return m_folder; }

private:
    void acceptConnections(int listener) const;

    std::string m_serverSocket;
    std::string m_folder;
    std::chrono::microseconds m_oneWay;
};

}  // namespace urna::bench
