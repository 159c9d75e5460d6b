/*
 * Both functions end in a single fwrite with an explicit length; TraceLine joins its parts first,
 * so a line is one write.
 */
#include "archive/traces.h"

#include <cstdio>

#include "common/text.h"

namespace SevenZip {
namespace intl {

void TraceText(const std::wstring& text) {
  std::string bytes = nivora::WideToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void TraceLine(const std::wstring& label, const std::wstring& value) {
  TraceText(label + value + L"\n");
}

}  // namespace intl
}  // namespace SevenZip
