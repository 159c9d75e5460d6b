// What the GET and the download share about a response: the status taken once, the
// Content-Length of a header line and the text that leads a failure's error text.
#ifndef NIVORA_NET_RESPONSE_STATUS_H
#define NIVORA_NET_RESPONSE_STATUS_H

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace nivora {

// On the first header line of the transfer only: reads the response code into
// httpStatus, sets statusRead, and sets httpError for a status of 400 or more. After a
// followed redirect the status that counts is therefore the redirect's own.
void TakeStatusOnce(CURL* handle, bool& statusRead, int32_t& httpStatus, bool& httpError);

// The value of a "Content-Length: N" header line (the name matched case-sensitively);
// 0 for other lines and for values that do not fit 32 bits.
int32_t ContentLengthOfLine(const char* line, size_t length);

// "httpcode:%d, CURLcode:%d," filled in; the error page's text follows it.
std::string TransferErrorPrefix(int32_t httpStatus, int curlCode);

}  // namespace nivora

#endif
