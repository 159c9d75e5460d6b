// The publisher signature check against real minisign keys and signatures (made by
// make_signatures.sh): the prehashed algorithm over files from empty to many reading
// blocks, the legacy one refused, signing times, and signature files broken one way
// each. Every case runs over the file on disk and over
// the same bytes in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/files.h"
#include "common/text.h"
#include "net/publisher_key.h"
#include "net/signature_check.h"
#include "support/test_env.h"

namespace nivora {
namespace {

// Keys, signatures and signed files all lie in the scratch folder's sig subfolder, so the tables
// below give bare file names.
std::wstring SigFile(const std::string& name) {
  return testenv::ScratchFolder() + L"\\sig\\" + Utf8ToWide(name);
}

std::string TextOf(const std::string& name) {
  const Bytes bytes = ReadFileBytes(SigFile(name));
  return std::string(bytes.begin(), bytes.end());
}

// A key that does not parse is recorded as a failure, but the caller still gets a PublisherKey and
// goes on. ASSERT_TRUE cannot be used here, as it needs a function that returns void.
PublisherKey KeyOf(const std::string& file) {
  PublisherKey key;
  EXPECT_TRUE(ParsePublisherKey(TextOf(file), key)) << file;
  return key;
}

TEST(ParsePublisherKey, TakesTheKeyLineOrTheKeyFile) {
  struct Case {
    const char* what;
    std::string text;
    bool parses;
  };
  const std::string line = TextOf("publisher.line");
  // Cuts at the first line break to leave the base64 text alone; the cases below derive their
  // broken keys from it.
  const std::string keyLine = line.substr(0, line.find('\n'));
  // Each rejected text breaks one thing. Cutting four characters removes a whole base64 group, so
  // what is left can still decode but is three bytes short, and it takes a length check to refuse
  // it. Putting an exclamation mark in place of the first character keeps the length and breaks
  // only the alphabet.
  const Case cases[] = {
      {"key file", TextOf("publisher.pub"), true},
      {"key file with CRLF", TextOf("publisher_crlf.pub"), true},
      {"key line with its line break", line, true},
      {"key line alone", keyLine, true},
      {"empty", "", false},
      {"comment only", "untrusted comment: minisign public key 0\n", false},
      {"key line cut short", keyLine.substr(0, keyLine.size() - 4), false},
      {"bad base64", "!" + keyLine.substr(1), false},
      {"a signature line instead", TextOf("small.txt.ED.minisig"), false},
      {"two key files", TextOf("publisher.pub") + TextOf("stranger.pub"), false},
      {"key line under another comment", "a comment\n" + keyLine + "\n", false},
  };
  // The key is declared inside the loop, so no case starts with what an earlier one parsed.
  for (const Case& c : cases) {
    PublisherKey key;
    EXPECT_EQ(ParsePublisherKey(c.text, key), c.parses) << c.what;
  }
  // The key file and its line name the same key.
  EXPECT_EQ(KeyOf("publisher.pub").keyId, KeyOf("publisher.line").keyId);
  // Line endings must not reach the decoded key: the CRLF copy has to give the same key bytes as
  // the plain file.
  EXPECT_EQ(KeyOf("publisher.pub").publicKey, KeyOf("publisher_crlf.pub").publicKey);
}

struct VouchCase {
  const char* what;
  const char* content;    // the file that was fetched
  const char* fetchedAs;  // the name it was fetched under
  const char* signature;  // its signature file
  const char* key;        // the public key file the installer trusts
  bool vouches;
  int64_t notBefore = 0;  // the oldest signing time accepted
};

const VouchCase kVouchCases[] = {
    {"prehashed", "small.txt", "small.txt", "small.txt.ED.minisig", "publisher.pub", true},
    {"legacy (plain)", "small.txt", "small.txt", "small.txt.Ed.minisig", "publisher.pub", false},
    {"0-byte file, prehashed", "empty.bin", "empty.bin", "empty.bin.ED.minisig", "publisher.pub", true},
    {"0-byte file, legacy", "empty.bin", "empty.bin", "empty.bin.Ed.minisig", "publisher.pub",
     false},
    {"a block and a byte, prehashed", "block_and_one.bin", "block_and_one.bin",
     "block_and_one.bin.ED.minisig", "publisher.pub", true},
    {"large file, prehashed", "large.bin", "large.bin", "large.bin.ED.minisig", "publisher.pub", true},
    {"large file, legacy", "large.bin", "large.bin", "large.bin.Ed.minisig", "publisher.pub",
     false},
    {"the file's digest under its name, signature relabelled legacy", "small.digest",
     "small.txt", "small.algorithm_switched.minisig", "publisher.pub", false},
    {"signed at the oldest time accepted", "small.txt", "small.txt", "small.txt.at1000.minisig",
     "publisher.pub", true, 1000},
    {"signed a second before the oldest time accepted", "small.txt", "small.txt",
     "small.txt.at1000.minisig", "publisher.pub", false, 1001},
    {"no signing time", "small.txt", "small.txt", "small.txt.notime.minisig", "publisher.pub",
     false},
    {"a signing time that is no number", "small.txt", "small.txt", "small.txt.badtime.minisig",
     "publisher.pub", false},
    {"two signing times", "small.txt", "small.txt", "small.txt.twotimes.minisig",
     "publisher.pub", false},
    {"CRLF signature file", "small.txt", "small.txt", "small.crlf.minisig", "publisher.pub", true},
    {"key given as its line", "small.txt", "small.txt", "small.txt.ED.minisig", "publisher.line", true},
    {"another key's signature (wrong key id)", "small.txt", "small.txt",
     "small.txt.stranger.minisig", "publisher.pub", false},
    {"another key's signature under our key id", "small.txt", "small.txt",
     "small.stranger_as_publisher.minisig", "publisher.pub", false},
    {"trusting the other key", "small.txt", "small.txt", "small.txt.ED.minisig", "stranger.pub", false},
    {"one byte of the file changed", "small_changed.txt", "small.txt", "small.txt.ED.minisig",
     "publisher.pub", false},
    {"another file's signature", "block_and_one.bin",
     "large.bin", "large.bin.ED.minisig", "publisher.pub", false},
    {"same bytes fetched under another name", "renamed.txt", "renamed.txt",
     "small.txt.ED.minisig", "publisher.pub", false},
    {"trusted comment edited", "small.txt", "small.txt", "small.comment_edited.minisig",
     "publisher.pub", false},
    {"trusted comment without file field", "small.txt", "small.txt", "small.txt.nofile.minisig",
     "publisher.pub", false},
    {"trusted comment with two file fields", "small.txt", "small.txt",
     "small.txt.twofiles.minisig", "publisher.pub", false},
    {"trusted comment without its prefix", "small.txt", "small.txt", "small.no_prefix.minisig",
     "publisher.pub", false},
    {"bad base64 in the signature", "small.txt", "small.txt", "small.bad_base64.minisig",
     "publisher.pub", false},
    {"bad base64 in the global signature", "small.txt", "small.txt",
     "small.bad_global_base64.minisig", "publisher.pub", false},
    {"an extra line", "small.txt", "small.txt", "small.extra_line.minisig", "publisher.pub", false},
    {"an extra blank line", "small.txt", "small.txt", "small.blank_line.minisig", "publisher.pub",
     false},
    {"empty signature file", "small.txt", "small.txt", "small.empty.minisig", "publisher.pub", false},
    {"truncated signature file", "small.txt", "small.txt", "small.truncated.minisig",
     "publisher.pub", false},
    {"prehashed signature relabelled plain", "small.txt", "small.txt",
     "small.algorithm_switched.minisig", "publisher.pub", false},
    {"unknown algorithm", "small.txt", "small.txt", "small.algorithm_unknown.minisig",
     "publisher.pub", false},
};

TEST(SignatureVouches, ForTheSignedFileOnlyOnDiskAndInMemory) {
  for (const VouchCase& c : kVouchCases) {
    const PublisherKey key = KeyOf(c.key);
    const std::string signature = TextOf(c.signature);
    const ExpectedSigning expected{c.fetchedAs, c.notBefore};
    EXPECT_EQ(SignatureVouchesForFile(key, signature, SigFile(c.content), expected), c.vouches)
        << c.what << " (file)";
    EXPECT_EQ(SignatureVouchesForBytes(key, signature, ReadFileBytes(SigFile(c.content)),
                                       expected),
              c.vouches)
        << c.what << " (memory)";
  }
}

TEST(SignatureVouches, NotForAFileThatIsMissing) {
  const PublisherKey key = KeyOf("publisher.pub");
  EXPECT_FALSE(SignatureVouchesForFile(key, TextOf("small.txt.ED.minisig"),
                                       SigFile("missing.txt"), {"small.txt", 0}));
  // The 0-byte file's signature does not vouch for a missing file either.
  EXPECT_FALSE(SignatureVouchesForFile(key, TextOf("empty.bin.ED.minisig"),
                                       SigFile("missing.bin"), {"empty.bin", 0}));
}

// The time of a signature that vouches is the one its trusted comment gives: the
// manifest's becomes the oldest time the rest of its release may carry.
TEST(SignatureVouches, ReportsTheSigningTime) {
  const PublisherKey key = KeyOf("publisher.pub");
  int64_t signedAt = 0;
  EXPECT_TRUE(SignatureVouchesForBytes(key, TextOf("small.txt.at1000.minisig"),
                                       ReadFileBytes(SigFile("small.txt")), {"small.txt", 0},
                                       &signedAt));
  EXPECT_EQ(signedAt, 1000);
}

}  // namespace
}  // namespace nivora
