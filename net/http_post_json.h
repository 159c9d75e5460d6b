// Blocking HTTP POST of a JSON text whose outcome is not reported.
#ifndef NIVORA_NET_HTTP_POST_JSON_H
#define NIVORA_NET_HTTP_POST_JSON_H

#include <string>

namespace nivora {

class HttpPostJson {
 public:
  // body: the UTF-8 JSON text, sent with "Content-Type:application/json".
  HttpPostJson(const std::wstring& url, const std::string& body);

  // False only when no libcurl handle could be created or libcurl refused one of the
  // options; a failed transfer still gives true (the report is simply lost).
  bool Perform();

 private:
  std::wstring url_;
  std::string body_;
};

}  // namespace nivora

#endif
