// The one name of a fetched file: the name its signature must give (the trusted
// comment's "file:") is the name it is written under, and its signature is served
// beside it under that name, whatever query or fragment the address carries.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "engine/plain_file_name.h"
#include "engine/publisher_check.h"

namespace nivora {
namespace {

struct FetchedNameCase {
  const wchar_t* url;
  const wchar_t* name;          // signed and written under; empty: refused
  const wchar_t* signatureUrl;  // where its signature is fetched
};

const FetchedNameCase kFetchedNameCases[] = {
    {L"http://h/cfg/a.json", L"a.json", L"http://h/cfg/a.json.minisig"},
    {L"http://h/cfg/a.json?v=2", L"a.json", L"http://h/cfg/a.json.minisig?v=2"},
    {L"http://h/cfg/a.json#top", L"a.json", L"http://h/cfg/a.json.minisig#top"},
    {L"http://h/cfg/a.json?v=2#top", L"a.json", L"http://h/cfg/a.json.minisig?v=2#top"},
    {L"http://h/cfg/a.json#x?y", L"a.json", L"http://h/cfg/a.json.minisig#x?y"},
    // A slash or backslash in the query names no folder.
    {L"http://h/cfg/a.json?next=/b/c.json", L"a.json",
     L"http://h/cfg/a.json.minisig?next=/b/c.json"},
    {L"http://h/cfg/a.json?p=x\\y", L"a.json", L"http://h/cfg/a.json.minisig?p=x\\y"},
    // A backslash in the path separates like a slash, for signing as for writing.
    {L"http://h/cfg/a\\b.json", L"b.json", L"http://h/cfg/a\\b.json.minisig"},
    {L"http://h/cfg/?v=2", L"", L"http://h/cfg/.minisig?v=2"},
    {L"http://h/cfg/..?v=2", L"", L"http://h/cfg/...minisig?v=2"},
    {L"http://h/cfg/con.json?v=2", L"", L"http://h/cfg/con.json.minisig?v=2"},
};

TEST(FetchedName, IsOneNameForTheSignatureAndTheFile) {
  for (const FetchedNameCase& c : kFetchedNameCases) {
    EXPECT_EQ(PlainFileNameOf(c.url), c.name) << WideToUtf8(c.url);
    EXPECT_EQ(SignatureUrlOf(c.url), c.signatureUrl) << WideToUtf8(c.url);
  }
}

}  // namespace
}  // namespace nivora
