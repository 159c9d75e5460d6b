/*
 * Drives the test server through files in its served folder: the rules and the release marker are
 * written there, and the request log is read back from there, while the address builders only join
 * strings. Nothing is cached, so RecordedRequests parses the whole log again at each call, which
 * lets a test poll it. SetRules removes the marker that ReleaseHeld writes, so a test that holds
 * answers must set its rules first and release afterwards.
 */
#include "server/test_server_client.h"

#include <windows.h>

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/test_env.h"

namespace testserver {
namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes must match first, because std::equal walks b for as many characters as a has. The
  // casts keep std::tolower defined for characters above 127.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

RecordedRequest RequestOfJson(const Json::Value& entry) {
  RecordedRequest request;
  request.method = entry["method"].asString();
  request.path = entry["path"].asString();
  request.version = entry["version"].asString();
  request.body = entry["body"].asString();
  const Json::Value& headers = entry["headers"];
  for (const std::string& name : headers.getMemberNames()) {
    request.headers.emplace_back(name, headers[name].asString());
  }
  return request;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& header : headers) {
    if (SameNameIgnoringCase(header.first, name)) return header.second;
  }
  return std::string();
}

std::wstring Url(const std::wstring& path) { return testenv::ServerUrl() + path; }

std::wstring FaultUrl(const std::wstring& behaviours, const std::wstring& path) {
  // The path must start with its own slash: drop=0 and /failing/dropped give
  // /_fault/drop=0/failing/dropped after the server's address.
  return testenv::ServerUrl() + L"/_fault/" + behaviours + path;
}

std::wstring ServedPath(const std::wstring& relativePath) {
  return testenv::ServerRoot() + L"\\" + nivora::SlashesToBackslashes(relativePath);
}

bool PutFile(const std::wstring& relativePath, const std::string& bytes) {
  return nivora::WriteFileBytes(ServedPath(relativePath), nivora::Bytes(bytes.begin(), bytes.end()));
}

bool SetRules(const std::string& rulesJson) {
  const std::wstring released = ServedPath(L"_released");
  // The marker goes before the rules are written, so new holds do not meet an old release. A
  // marker that was never there is fine; one that cannot be deleted fails the call with the old
  // rules still in place.
  if (!DeleteFileW(released.c_str()) && GetFileAttributesW(released.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  return PutFile(L"_rules.json", rulesJson);
}

bool ReleaseHeld() { return PutFile(L"_released", ""); }

std::vector<RecordedRequest> RecordedRequests() {
  nivora::Bytes log = nivora::ReadFileBytes(ServedPath(L"_requests.jsonl"));
  std::istringstream lines(std::string(log.begin(), log.end()));
  std::vector<RecordedRequest> requests;
  std::string line;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  while (std::getline(lines, line)) {
    Json::Value entry;
    // Blank lines and lines that do not parse are skipped, so an entry read while half written is
    // left out and can turn up in a later call.
    if (!line.empty() && reader->parse(line.data(), line.data() + line.size(), &entry, nullptr)) {
      requests.push_back(RequestOfJson(entry));
    }
  }
  return requests;
}

std::vector<RecordedRequest> RecordedRequestsTo(const std::string& path) {
  std::vector<RecordedRequest> matching;
  for (RecordedRequest& request : RecordedRequests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

}  // namespace testserver
