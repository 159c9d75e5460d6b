/*
 * Controls the test server purely through its folder: files written there are what it serves, a
 * rules file alters its answers, and a log file tells which requests arrived. The constructor
 * resets rules and log, so a test starts without those of an earlier one. The object's only state
 * is the folder path, which is why its methods are const.
 */
#include "server_files.h"

#include <windows.h>

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/test_env.h"

namespace nivora {

ServerFiles::ServerFiles() : root_(testenv::ServerRoot()) {
  EXPECT_FALSE(root_.empty()) << "the test needs the test server (SERVER)";
  SetRules("{}");
  ClearRequests();
}

std::wstring ServerFiles::Url() const { return testenv::ServerUrl(); }

void ServerFiles::Serve(const std::string& urlPath, const std::string& bytes) const {
  std::wstring path = root_ + SlashesToBackslashes(Utf8ToWide(urlPath));
  EXPECT_TRUE(WriteFileBytes(path, Bytes(bytes.begin(), bytes.end())));
}

void ServerFiles::SetRules(const std::string& json) const {
  EXPECT_TRUE(WriteFileBytes(root_ + L"\\_rules.json", Bytes(json.begin(), json.end())));
}

// The result is ignored because a log that does not exist yet is just as good as a deleted one.
void ServerFiles::ClearRequests() const { DeleteFileW((root_ + L"\\_requests.jsonl").c_str()); }

std::vector<ServedRequest> ServerFiles::Requests() const {
  Bytes log = ReadFileBytes(root_ + L"\\_requests.jsonl");
  std::vector<ServedRequest> requests;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  size_t start = 0;
  while (start < log.size()) {
    size_t end = start;
    while (end < log.size() && log[end] != '\n') ++end;
    Json::Value line;
    // Blank lines and lines that do not parse are skipped without failing the test.
    if (end > start && reader->parse(log.data() + start, log.data() + end, &line, nullptr)) {
      requests.push_back({line["method"].asString(), line["path"].asString(),
                          line["headers"].get("Range", "").asString()});
    }
    start = end + 1;
  }
  return requests;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ServedRequest.
void PrintTo(const ServedRequest& request, std::ostream* os) {
  *os << request.method << " " << request.path;
}

}  // namespace nivora
