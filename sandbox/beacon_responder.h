#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace ledravine::sandbox {

// Answers the bridge discovery query "QUENTARIUM?" on a UDP port with a fixed
// beacon text, from its own thread, until destroyed.
class BeaconResponder final
{
public:
    // Binds host:port (UDP); throws std::runtime_error when it cannot.
    BeaconResponder(const std::string& host, int port, std::string beacon);
    ~BeaconResponder();
    BeaconResponder(const BeaconResponder&) = delete;
    BeaconResponder& operator=(const BeaconResponder&) = delete;

    // The beacon for a bridge announcing itself at httpHost:httpPort. The
    // address is left out when the server listens on every interface, so that
    // the client takes the sender's address. Separators inside names are
    // replaced, since they would split the fields.
    static std::string beaconText(const std::string& httpHost, int httpPort, const std::string& company,
                                  const std::string& server);

private:
    void serve();

    int m_socket = -1;
    std::string m_beacon;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace ledravine::sandbox
