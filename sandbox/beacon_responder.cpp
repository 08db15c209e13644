/*
 * Binds a UDP socket, then answers matching queries from a background thread with a text fixed at
 * construction. The constructor finishes all socket setup before starting the thread; the
 * destructor raises the stop flag, joins the thread and only then closes the socket. The atomic
 * flag is what the two threads use to end the loop.
 */
#include "beacon_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace ledravine::sandbox {

namespace {

constexpr std::string_view query = "QUENTARIUM?";

// A semicolon or line break in a name would start a new field, so "A;B" is sent as "A,B".
std::string fieldValue(std::string value)
{
    for (char& c : value) {
        if (c == ';' || c == '\n' || c == '\r')
            c = ',';
    }
    return value;
}

}  // namespace

std::string BeaconResponder::beaconText(const std::string& httpHost, int httpPort, const std::string& company,
                                        const std::string& server)
{
    std::string text = "QUENTARIUM";
    if (httpHost != "0.0.0.0")
        text += ";ip=" + httpHost;
    text += ";port=" + std::to_string(httpPort) + ";company=" + fieldValue(company) + ";server=" + fieldValue(server)
        + ";cash=1";
    return text;
}

BeaconResponder::BeaconResponder(const std::string& host, int port, std::string beacon)
    : m_beacon(std::move(beacon))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("UDP responder: not an IPv4 address: " + host);
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0)
        throw std::runtime_error(std::string("UDP responder: ") + std::strerror(errno));
    // Wake up regularly so that the destructor never waits for a datagram.
    timeval timeout{0, 200'000};
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The reason is read first because close may change errno. The socket is closed by hand
        // since the destructor does not run when a constructor throws.
        const std::string reason = std::strerror(errno);
        close(m_socket);
        throw std::runtime_error("UDP responder: cannot bind " + host + ":" + std::to_string(port) + ": " + reason);
    }
    m_thread = std::thread([this] { serve(); });
}

BeaconResponder::~BeaconResponder()
{
    // The loop sees the flag after at most one receive timeout of 200 ms, or sooner if a datagram
    // arrives.
    m_stop = true;
    m_thread.join();
    close(m_socket);
}

void BeaconResponder::serve()
{
    char buffer[512];
    while (!m_stop) {
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const auto received =
            recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
        // A timeout comes back as -1 and must be tested before the cast to an unsigned size. The
        // match is exact, so a query with a trailing line break gets no answer.
        if (received < 0 || std::string_view(buffer, static_cast<std::size_t>(received)) != query)
            continue;
        sendto(m_socket, m_beacon.data(), m_beacon.size(), 0, reinterpret_cast<const sockaddr*>(&sender), senderSize);
    }
}

}  // namespace ledravine::sandbox
