#pragma once
// TCP client sockets for the engine's HTTP transfer: non-blocking IPv4
// stream sockets with a readiness wait. A socket is a descriptor; "no
// socket" is -1 (descriptor 0 is a valid one).
#include <cstddef>
#include <cstdint>
#include <string>

namespace Jorl::Platform {

using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;

// A non-blocking TCP socket, or kNoSocket.
SocketHandle CreateTcpSocket();
void CloseSocket(SocketHandle socket);

// The IPv4 address of a host, as a dotted number or by name lookup (the
// first address found), in network order. False when it does not resolve.
bool ResolveHostIPv4(const std::string& host, uint32_t& address);

enum class ConnectResult { Connected, InProgress, Failed };
ConnectResult ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port);

enum class SocketWait { Ready, Timeout, Error };
// Waits up to `timeoutMs` for the socket to become readable (when `read`),
// writable (when `write`), or to report an error condition (always).
// Error covers a failed wait, an error condition on the socket and a
// connection attempt that failed.
SocketWait WaitSocket(SocketHandle socket, bool read, bool write, int timeoutMs);

// Bytes sent or received; 0 from Receive when the peer closed; -1 on
// failure; -2 when the call would block.
int SendSocket(SocketHandle socket, const char* data, size_t size);
int ReceiveSocket(SocketHandle socket, char* data, size_t size);

} // namespace Jorl::Platform
