// An X11 connection's two byte streams read as the messages they carry, for a proxy's log: every
// request by name and size, every reply and error matched to the request it answers, every event by
// name. Only the framing is read (lengths, opcodes, sequence numbers), never the contents, except
// QueryExtension's name and reply, which give the extensions' requests their names.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mavo::testing {

struct XMessage {
    enum class Kind { setup, request, reply, event, error };
    std::chrono::steady_clock::time_point time;  // when the bytes that completed it were read
    int connection = 0;                          // the proxy's index of the connection
    bool fromClient = false;
    Kind kind = Kind::request;
    // A request's name ("PolySegment", "XInputExtension/47" for an extension's minor 47); a reply's
    // or an error's, that of the request it answers; an event's name ("Expose").
    std::string name;
    size_t bytes = 0;
    // The request's sequence number, or that of the request a reply or error answers (low 16 bits).
    uint32_t sequence = 0;
};

// Reads one connection, fed its bytes in order as they are read from either side.
class XStreamReader {
public:
    XStreamReader();
    // Appends to `out` every message that the bytes complete.
    void fromClient(const char* bytes, size_t size, std::chrono::steady_clock::time_point time,
                    int connection, std::vector<XMessage>& out);
    void fromServer(const char* bytes, size_t size, std::chrono::steady_clock::time_point time,
                    int connection, std::vector<XMessage>& out);

private:
    uint16_t card16(const std::string& buffer, size_t at) const;
    uint32_t card32(const std::string& buffer, size_t at) const;
    std::string requestName(uint16_t opcodes) const;  // major << 8 | minor

    std::string up_;
    std::string down_;
    bool upSetupDone_ = false;
    bool downSetupDone_ = false;
    bool bigEndian_ = false;
    uint32_t sentRequests_ = 0;
    std::vector<uint16_t> opcodesBySequence_;          // major << 8 | minor, by low 16 bits
    std::vector<std::string> queriedExtension_;        // QueryExtension's name, by low 16 bits
    std::array<std::string, 256> extensionNames_;      // by major opcode
};

// The name of a core request (1..127), or "" for an opcode that has none.
const char* coreRequestName(int opcode);
// The name of a core event (2..35), or "" for a code that has none.
const char* coreEventName(int code);

}  // namespace mavo::testing
