// Reading members of a JSON object the way the install server's manifest needs.
#ifndef NIVORA_COMMON_JSON_MEMBERS_H
#define NIVORA_COMMON_JSON_MEMBERS_H

#include <json/value.h>

#include <cstdint>
#include <string>

namespace nivora {

// The member's UTF-8 text when it is a string; its decimal text when it is a number
// that fits a signed 32-bit integer (an integral real included); otherwise, or when
// missing (or object is no object), the empty string.
std::string JsonMemberText(const Json::Value& object, const char* name);

// The value of a number that fits a signed 32-bit integer; the decimal integer at the
// start of a string (_atoi64 rules); otherwise, or when missing, 0.
int64_t JsonMemberInt(const Json::Value& object, const char* name);

}  // namespace nivora

#endif
