// What the GET and the download share about a response: the status taken once, the
// Content-Length of a header line and the text that leads a failure's error text.
#ifndef NIVORA_NET_RESPONSE_STATUS_H
#define NIVORA_NET_RESPONSE_STATUS_H

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace nivora {

// On the status line of every response of the transfer ("HTTP/..."): reads the
// response code into httpStatus and sets httpError for a status of 400 or more, clears
// it otherwise. The status that counts is the last response's: a redirect to an error
// page fails the transfer like the error page itself.
void TakeResponseStatus(CURL* handle, const char* line, size_t length, int32_t& httpStatus,
                        bool& httpError);

// The value of a "Content-Length: N" header line (the name matched case-sensitively);
// 0 for other lines and for values that do not fit 32 bits.
int32_t ContentLengthOfLine(const char* line, size_t length);

// N of a "Content-Range: bytes */N" header line (the whole length a 416 announces;
// the name matched without regard to case); 0 for other lines.
int64_t UnsatisfiedRangeWholeOfLine(const char* line, size_t length);

// The most of an error page kept for the error text: a server must not make the
// installer read an endless page.
constexpr size_t kErrorPageMaxBytes = 16 * 1024;

// Appends a piece of the error page to text; false (stop the transfer) once the page
// goes past kErrorPageMaxBytes.
bool AppendErrorPage(std::string& text, const char* data, size_t length);

// "httpcode:%d, CURLcode:%d," filled in; the error page's text follows it.
std::string TransferErrorPrefix(int32_t httpStatus, int curlCode);

}  // namespace nivora

#endif
