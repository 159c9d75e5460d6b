// Reading attribute values of the layout XML (kit-internal).
#ifndef NIVORA_KIT_ATTRIBUTE_VALUES_H
#define NIVORA_KIT_ATTRIBUTE_VALUES_H

#include <vector>

#include "kit/types.h"

namespace SOUI {

// Comparison without regard to case.
bool IEquals(const SStringW& a, const wchar_t* b);
SStringW TrimBlanks(const SStringW& text);
// "1", "true", "yes" (any case) are true.
bool ParseBool(const SStringW& value);
// Decimal or "0x" hexadecimal; fallback when unreadable.
int ParseInt(const SStringW& value, int fallback = 0);
// Comma-separated pieces, blanks trimmed.
std::vector<SStringW> SplitValues(const SStringW& value);
// One value (all four sides), two (x,y) or four (l,t,r,b) integers.
bool ParseMargin(const SStringW& value, CRect& out);

// UTF-8 of the XML documents to and from the kit's wide texts.
SStringW WideFromUtf8(const char* text);
std::string Utf8FromWide(const SStringW& text);

}  // namespace SOUI

#endif
