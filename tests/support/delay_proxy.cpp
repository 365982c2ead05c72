// The delaying proxy: one thread polls every socket; each chunk read is stamped with the time it
// is due on the other side and written then. Chunks in flight do not wait for one another, so the
// delay never adds up the way sleeping before each write would.
#include "support/delay_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mavo::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Display numbers tried for the listening port (6000 + N). High, so as not to take the numbers
// Xvfb's -displayfd hands out from 0 upwards.
constexpr int kFirstDisplay = 300;
constexpr int kDisplaysTried = 200;
constexpr int kX11BasePort = 6000;
constexpr size_t kReadSize = 65536;

struct Chunk {
    Clock::time_point due;
    std::string bytes;
    size_t written = 0;
};

// One direction of one connection: bytes read from `from`, waiting to be written to `to`.
struct Flow {
    int from = -1;
    int to = -1;
    std::deque<Chunk> pending;
    bool ended = false;     // `from` reached end of file or failed
    bool shutDown = false;  // `to` has been told there is no more
};

struct Link {
    int client = -1;
    int server = -1;
    int index = 0;
    Flow up;    // client to server
    Flow down;  // server to client
    bool broken = false;
    XStreamReader reader;
};

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// X clients write small requests and wait for replies: Nagle's algorithm would hold them back.
void setNoDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

struct DelayProxy::State {
    sockaddr_un serverAddress{};  // the X server's Unix socket
    std::chrono::microseconds delay{0};
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::string displayName;
    std::vector<std::unique_ptr<Link>> links;
    int accepted = 0;
    std::thread thread;

    mutable std::mutex recordedMutex;
    std::vector<std::string> recorded;  // per connection, what the client sent
    bool logging = false;
    std::vector<XMessage> messages;  // since startLog
    Clock::time_point lastTraffic;

    void run();
    void accept();
    void read(Link& link, Flow& flow, bool fromClient);
    void write(Link& link, Flow& flow, Clock::time_point now);
};

DelayProxy::DelayProxy(const std::string& serverSocket, std::chrono::microseconds oneWayDelay)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (serverSocket.size() >= sizeof s.serverAddress.sun_path) {
        throw std::invalid_argument("socket path too long: " + serverSocket);
    }
    s.serverAddress.sun_family = AF_UNIX;
    std::memcpy(s.serverAddress.sun_path, serverSocket.c_str(), serverSocket.size() + 1);
    s.delay = oneWayDelay;
    s.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.listener < 0) {
        throw std::runtime_error("socket failed");
    }
    const int on = 1;
    setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    for (int display = kFirstDisplay; display < kFirstDisplay + kDisplaysTried; ++display) {
        const sockaddr_in address = loopback(kX11BasePort + display);
        if (bind(s.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            s.displayName = "127.0.0.1:" + std::to_string(display);
            break;
        }
    }
    int pipeEnds[2];
    if (s.displayName.empty() || listen(s.listener, 8) != 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        close(s.listener);
        throw std::runtime_error("the delaying proxy cannot listen");
    }
    s.wakeRead = pipeEnds[0];
    s.wakeWrite = pipeEnds[1];
    setNonBlocking(s.listener);
    s.thread = std::thread([&s] { s.run(); });
}

DelayProxy::~DelayProxy() {
    State& s = *state_;
    const char stop = 0;
    while (::write(s.wakeWrite, &stop, 1) < 0 && errno == EINTR) {
    }
    s.thread.join();
    for (const std::unique_ptr<Link>& link : s.links) {
        close(link->client);
        close(link->server);
    }
    close(s.listener);
    close(s.wakeRead);
    close(s.wakeWrite);
}

const std::string& DelayProxy::displayName() const { return state_->displayName; }

void DelayProxy::startLog() {
    std::lock_guard<std::mutex> lock(state_->recordedMutex);
    state_->messages.clear();
    state_->logging = true;
}

std::vector<XMessage> DelayProxy::log() const {
    std::lock_guard<std::mutex> lock(state_->recordedMutex);
    return state_->messages;
}

std::chrono::steady_clock::time_point DelayProxy::lastTraffic() const {
    std::lock_guard<std::mutex> lock(state_->recordedMutex);
    return state_->lastTraffic;
}

std::chrono::microseconds DelayProxy::oneWayDelay() const { return state_->delay; }

std::string DelayProxy::clientBytes(int index) const {
    std::lock_guard<std::mutex> lock(state_->recordedMutex);
    if (index < 0 || index >= static_cast<int>(state_->recorded.size())) {
        return {};
    }
    return state_->recorded[index];
}

void DelayProxy::State::accept() {
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&serverAddress), sizeof serverAddress) != 0) {
        close(client);
        if (server >= 0) {
            close(server);
        }
        return;
    }
    setNonBlocking(client);
    setNonBlocking(server);
    setNoDelay(client);
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = server;
    link->index = accepted++;
    link->up.from = client;
    link->up.to = server;
    link->down.from = server;
    link->down.to = client;
    {
        std::lock_guard<std::mutex> lock(recordedMutex);
        recorded.emplace_back();
    }
    links.push_back(std::move(link));
}

void DelayProxy::State::read(Link& link, Flow& flow, bool fromClient) {
    std::string bytes(kReadSize, '\0');
    const ssize_t n = ::read(flow.from, bytes.data(), bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        flow.ended = true;
        return;
    }
    bytes.resize(static_cast<size_t>(n));
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> lock(recordedMutex);
        if (fromClient) {
            recorded[link.index] += bytes;
        }
        // The reader follows every connection from its start, so that sequence numbers and
        // extension names are known when a log starts in the middle.
        std::vector<XMessage> read;
        if (fromClient) {
            link.reader.fromClient(bytes.data(), bytes.size(), now, link.index, read);
        } else {
            link.reader.fromServer(bytes.data(), bytes.size(), now, link.index, read);
        }
        if (logging) {
            messages.insert(messages.end(), read.begin(), read.end());
        }
        lastTraffic = now;
    }
    flow.pending.push_back({now + delay, std::move(bytes)});
}

void DelayProxy::State::write(Link& link, Flow& flow, Clock::time_point now) {
    while (!flow.pending.empty() && flow.pending.front().due <= now) {
        Chunk& chunk = flow.pending.front();
        const ssize_t n = send(flow.to, chunk.bytes.data() + chunk.written,
                               chunk.bytes.size() - chunk.written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                link.broken = true;
            }
            return;
        }
        chunk.written += static_cast<size_t>(n);
        if (chunk.written < chunk.bytes.size()) {
            return;  // the socket is full; poll says when it has room again
        }
        flow.pending.pop_front();
    }
    if (flow.ended && flow.pending.empty() && !flow.shutDown) {
        shutdown(flow.to, SHUT_WR);
        flow.shutDown = true;
    }
}

void DelayProxy::State::run() {
    // fds[0] and fds[1] are the wake pipe and the listener; watched[i] tells what fds[i + 2] is:
    // a flow to read from, or (flow null) a socket that a due chunk waits to be written to.
    struct Watched {
        Link* link;
        Flow* flow;
    };
    std::vector<pollfd> fds;
    std::vector<Watched> watched;
    for (;;) {
        const Clock::time_point now = Clock::now();
        for (const std::unique_ptr<Link>& link : links) {
            write(*link, link->up, now);
            write(*link, link->down, now);
        }
        // Forget the connections that are over in both directions, or broken.
        for (size_t i = 0; i < links.size();) {
            Link& link = *links[i];
            if (link.broken || (link.up.shutDown && link.down.shutDown)) {
                close(link.client);
                close(link.server);
                links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }

        // Sleep until a socket is ready or the next chunk falls due.
        Clock::time_point wake = Clock::time_point::max();
        fds.clear();
        watched.clear();
        fds.push_back({wakeRead, POLLIN, 0});
        fds.push_back({listener, POLLIN, 0});
        for (const std::unique_ptr<Link>& link : links) {
            for (Flow* flow : {&link->up, &link->down}) {
                if (!flow->ended) {
                    fds.push_back({flow->from, POLLIN, 0});
                    watched.push_back({link.get(), flow});
                }
                if (flow->pending.empty()) {
                    continue;
                }
                if (flow->pending.front().due <= now) {
                    fds.push_back({flow->to, POLLOUT, 0});  // due, but the socket was full
                    watched.push_back({link.get(), nullptr});
                } else if (flow->pending.front().due < wake) {
                    wake = flow->pending.front().due;
                }
            }
        }
        timespec timeout{};
        timespec* timeoutPointer = nullptr;
        if (wake != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now);
            timeout.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            timeout.tv_nsec = static_cast<long>(left.count() % 1000000000);
            timeoutPointer = &timeout;
        }
        if (ppoll(fds.data(), fds.size(), timeoutPointer, nullptr) < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            return;  // the destructor asks us to stop
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            const Watched& w = watched[i - 2];
            if (w.flow != nullptr && fds[i].revents != 0) {
                read(*w.link, *w.flow, w.flow == &w.link->up);
            }
        }
        if (fds[1].revents & POLLIN) {
            accept();
        }
    }
}

}  // namespace mavo::testing
