#include "common/json_members.h"

#include <cstdio>
#include <cstdlib>

namespace nivora {
namespace {

// The member, or null when it is missing or object is not an object (member lookup
// on other kinds of value throws in the JSON library).
const Json::Value* FindMember(const Json::Value& object, const char* name) {
  if (!object.isObject()) return nullptr;
  return object.find(name, name + std::char_traits<char>::length(name));
}

}  // namespace

std::string JsonMemberText(const Json::Value& object, const char* name) {
  const Json::Value* member = FindMember(object, name);
  if (member == nullptr) return std::string();
  if (member->isString()) return member->asString();
  if (member->isNumeric() && member->isInt()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(member->asInt64()));
    return buffer;
  }
  return std::string();
}

int64_t JsonMemberInt(const Json::Value& object, const char* name) {
  const Json::Value* member = FindMember(object, name);
  if (member == nullptr) return 0;
  if (member->isString()) return _atoi64(member->asString().c_str());
  if (member->isNumeric() && member->isInt()) return member->asInt64();
  return 0;
}

}  // namespace nivora
