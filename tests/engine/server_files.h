// The test server's folder as a test sees it: files to serve, the per-path rules of
// its faults and the log of the requests it received.
#ifndef NIVORA_TESTS_ENGINE_SERVER_FILES_H
#define NIVORA_TESTS_ENGINE_SERVER_FILES_H

#include <string>
#include <vector>

namespace nivora {

struct ServedRequest {
  std::string method;
  std::string path;
  std::string range;  // the Range header; empty without one (not compared)
  bool operator==(const ServedRequest& other) const {
    return method == other.method && path == other.path;
  }
};

class ServerFiles {
 public:
  // Forgets the rules and the requests of earlier tests.
  ServerFiles();

  // Base address, e.g. http://127.0.0.1:PORT (no trailing slash).
  std::wstring Url() const;
  // Serves bytes at the URL path (starting with "/").
  void Serve(const std::string& urlPath, const std::string& bytes) const;
  // The rules file: a JSON object of path -> behaviours.
  void SetRules(const std::string& json) const;
  // Requests received since construction (or the last ClearRequests), in order.
  std::vector<ServedRequest> Requests() const;
  void ClearRequests() const;

 private:
  std::wstring root_;
};

void PrintTo(const ServedRequest& request, std::ostream* os);

}  // namespace nivora

#endif
