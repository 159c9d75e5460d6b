// Text helpers: splitting, version numbers, UTF-8 conversion, GUID text.
#ifndef NIVORA_COMMON_TEXT_H
#define NIVORA_COMMON_TEXT_H

#include <string>
#include <vector>

namespace nivora {

// An empty text gives an empty list, an empty separator a list of the text; otherwise
// every piece before a separator is kept (even when empty) and the rest after the last
// separator only when it is not empty: "a,,b," gives "a", "", "b".
std::vector<std::wstring> SplitText(const std::wstring& text, const std::wstring& separator);

// The text up to the first "." read like _wtoi: leading blanks and a sign allowed,
// 0 when no digit comes first.
int MajorVersion(const std::wstring& version);

// CP_UTF8 conversions; the result ends at the first NUL.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// A new GUID as {XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX} (third group in lower case);
// empty when none can be made.
std::wstring NewGuidText();

}  // namespace nivora

#endif
