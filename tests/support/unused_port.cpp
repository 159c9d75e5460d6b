/*
 * Binds a socket to port 0 on loopback so that the system picks a free port, reads the port back
 * and closes the socket without ever listening on it.
 */
#include "support/unused_port.h"

#include <winsock2.h>

namespace testenv {

std::wstring UnusedLoopbackUrl(const std::wstring& path) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof(address);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  closesocket(probe);
  WSACleanup();
  // The port is stored in network byte order.
  return L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + path;
}

}  // namespace testenv
