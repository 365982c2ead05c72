// Where the test's X servers can be reached from: the private Xvfb must listen on no TCP port at
// all, and the delaying proxy that makes it a remote display only on the loopback address. Read
// from the kernel's socket tables (/proc/net/tcp, tcp6) and the processes' open descriptors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/delay_proxy.h"
#include "support/x_server.h"

namespace mavo {
namespace {

struct ListeningSocket {
    std::string localAddress;  // as the kernel writes it: hex address, ':', hex port
    std::string inode;
};

std::vector<ListeningSocket> listeningTcpSockets() {
    constexpr const char* kListenState = "0A";
    std::vector<ListeningSocket> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == kListenState) {
                sockets.push_back({local, inode});
            }
        }
    }
    return sockets;
}

// The inodes of the sockets process `pid` has open ("socket:[N]" links in /proc/PID/fd).
std::set<std::string> socketInodes(pid_t pid) {
    std::set<std::string> inodes;
    const std::string prefix = "socket:[";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(prefix, 0) == 0) {
            inodes.insert(target.substr(prefix.size(), target.size() - prefix.size() - 1));
        }
    }
    return inodes;
}

TEST(Listening, TheServerOnNoTcpPortTheProxyOnLoopbackOnly) {
    testing::XServer server;
    testing::DelayProxy proxy(server.unixSocketPath(), std::chrono::microseconds(0));
    Display* remote = XOpenDisplay(proxy.displayName().c_str());
    ASSERT_NE(remote, nullptr) << "the proxy reaches the server on its Unix socket";

    const std::set<std::string> serverSockets = socketInodes(server.pid());
    ASSERT_FALSE(serverSockets.empty()) << "the server's descriptors are readable";
    const std::set<std::string> ownSockets = socketInodes(getpid());
    int proxyListeners = 0;
    for (const ListeningSocket& socket : listeningTcpSockets()) {
        SCOPED_TRACE("listening on " + socket.localAddress);
        EXPECT_EQ(serverSockets.count(socket.inode), 0u) << "the X server listens on TCP";
        if (ownSockets.count(socket.inode) != 0) {
            ++proxyListeners;
            EXPECT_EQ(socket.localAddress.substr(0, socket.localAddress.find(':')), "0100007F")
                << "the proxy listens beyond 127.0.0.1";
        }
    }
    EXPECT_EQ(proxyListeners, 1);
    XCloseDisplay(remote);
}

}  // namespace
}  // namespace mavo
