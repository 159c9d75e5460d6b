// The wrapper's diagnostic lines on standard output (not shown by the windowed
// installer). Text is written as UTF-8 so paths and the Chinese messages stay readable.
#ifndef NIVORA_ARCHIVE_TRACES_H
#define NIVORA_ARCHIVE_TRACES_H

#include <string>

namespace SevenZip {
namespace intl {

// Writes the text as it is (no line feed added).
void TraceText(const std::wstring& text);
// Writes label, value and a line feed, e.g. "FileBegin:" + path.
void TraceLine(const std::wstring& label, const std::wstring& value);

}  // namespace intl
}  // namespace SevenZip

#endif
