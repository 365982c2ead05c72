// A remote display on one machine: a TCP proxy on loopback in front of an X server's Unix socket
// that holds every chunk of bytes for a fixed time in each direction, as a network's latency would.
// Clients speak TCP to it, as to a remote server; the server itself listens on no TCP port.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/x_protocol_log.h"

namespace mavo::testing {

class DelayProxy {
public:
    // Listens on 127.0.0.1 (only) at the port of a free display number and forwards each connection
    // to the Unix socket `serverSocket` (XServer::unixSocketPath). Bytes read from either side are
    // written to the other `oneWayDelay` after they arrived, however many chunks are in flight:
    // latency, not a bandwidth limit.
    DelayProxy(const std::string& serverSocket, std::chrono::microseconds oneWayDelay);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // "127.0.0.1:N", for XOpenDisplay or DISPLAY: the client reaches the server through the proxy.
    const std::string& displayName() const;
    // Every byte that client connection `index` (0 for the first accepted) has sent so far, as
    // the proxy read it; empty if there is no such connection.
    std::string clientBytes(int index) const;

    // Starts a log of every message each way on every connection, forgetting any earlier log.
    void startLog();
    // The messages logged since startLog, in the order the proxy read them; each reaches the
    // other side one delay after its time.
    std::vector<XMessage> log() const;
    // When the proxy last read bytes from either side of any connection.
    std::chrono::steady_clock::time_point lastTraffic() const;
    std::chrono::microseconds oneWayDelay() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace mavo::testing
