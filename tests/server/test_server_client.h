// What a Windows test program needs to drive tests/server/test_server.py: addresses
// with faults, the rules file, files to serve and the requests the server recorded.
#ifndef NIVORA_TESTS_SERVER_TEST_SERVER_CLIENT_H
#define NIVORA_TESTS_SERVER_TEST_SERVER_CLIENT_H

#include <string>
#include <vector>

namespace testserver {

struct RecordedRequest {
  std::string method;
  std::string path;     // the request target as sent
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // UTF-8

  // Value of a header, its name compared without case; empty when absent.
  std::string Header(const std::string& name) const;
};

// Server address of path ("/pkg.bin").
std::wstring Url(const std::wstring& path);
// Address of path served with behaviours ("drop=1000,throttle=5000"), see test_server.py.
std::wstring FaultUrl(const std::wstring& behaviours, const std::wstring& path);

// Full Windows path of a file under the served folder ("pkg.bin", "a/b.bin").
std::wstring ServedPath(const std::wstring& relativePath);
// Writes bytes to a file under the served folder (folders created); false on failure.
bool PutFile(const std::wstring& relativePath, const std::string& bytes);
// Replaces the rules file (_rules.json) with this JSON text; false on failure. Answers
// held by a "hold" rule from now on wait for the next ReleaseHeld.
bool SetRules(const std::string& rulesJson);
// Lets every answer held by a "hold" rule go on (now and until the next SetRules).
bool ReleaseHeld();

// Every request recorded so far, oldest first.
std::vector<RecordedRequest> RecordedRequests();
// The recorded requests whose path is exactly this one.
std::vector<RecordedRequest> RecordedRequestsTo(const std::string& path);

}  // namespace testserver

#endif
