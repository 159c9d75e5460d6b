// An address on loopback where nothing listens, for connection failures.
#ifndef NIVORA_TESTS_SUPPORT_UNUSED_PORT_H
#define NIVORA_TESTS_SUPPORT_UNUSED_PORT_H

#include <string>

namespace testenv {

// http://127.0.0.1:PORT/path with a port that was free a moment ago.
std::wstring UnusedLoopbackUrl(const std::wstring& path);

}  // namespace testenv

#endif
