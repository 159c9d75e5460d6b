// RAII holders for libcurl easy handles and header lists.
#ifndef NIVORA_NET_CURL_HANDLE_H
#define NIVORA_NET_CURL_HANDLE_H

#include <curl/curl.h>

#include "common/handles.h"

namespace nivora {

// Tells the RAII holders which libcurl handle or list counts as empty and how to free a real one.
struct CurlEasyTraits {
  using Type = CURL*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Close(Type h) { curl_easy_cleanup(h); }
};

// Closing frees the whole chain, so the holder must keep the list's head. libcurl does not copy a
// header list; it must outlive the transfer using it.
struct CurlListTraits {
  using Type = curl_slist*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type list) { return list != nullptr; }
  static void Close(Type list) { curl_slist_free_all(list); }
};

using UniqueCurl = UniqueResource<CurlEasyTraits>;
using UniqueCurlList = UniqueResource<CurlListTraits>;

}  // namespace nivora

#endif
