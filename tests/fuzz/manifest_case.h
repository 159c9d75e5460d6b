// One manifest text through what the manifest thread does with it: the JSON reader with
// its default features, then the record builder, with the JSON library's errors caught
// as the thread catches them. Shared by the Wine suite and the native sanitizer build.
#ifndef NIVORA_TESTS_FUZZ_MANIFEST_CASE_H
#define NIVORA_TESTS_FUZZ_MANIFEST_CASE_H

#include <string>
#include <vector>

#include "common/files.h"
#include "engine/module_record.h"
#include "mutation.h"
#include "engine/package_source.h"

namespace nivora {
namespace fuzz {

enum class ManifestOutcome {
  NotJson,       // the reader refused the text
  Refused,       // the builder refused the parsed manifest
  LibraryError,  // the JSON library raised an error, caught like the thread catches it
  Built,         // a module list
};

struct ManifestResult {
  ManifestOutcome outcome = ManifestOutcome::NotJson;
  ModuleList list;  // also what was built before a refusal: its package files exist
};

ManifestResult RunManifestCase(const Bytes& text, const PackageSource& source);

// Every package file the records name (each record gets one, failed or not).
std::vector<std::wstring> PackageFilesOf(const ModuleList& list);

// Seed manifests (also the donors) with the JSON tokens and hostile values the mutations
// splice in. Package, image and extra file names of the seeds are kSeedFileNames: the
// suites place files of those names where the local package mode looks for them.
MutationSources ManifestMutationSources();

// The text of one case: a seed picked and mutated from the case's own seed.
Bytes MutatedManifest(const MutationSources& sources, uint64_t suiteSeed, uint64_t caseNumber);
extern const char* const kSeedFileNames[];
extern const size_t kSeedFileNameCount;

// Tallies of a suite, printed as its summary line.
struct ManifestTally {
  unsigned long long cases = 0, notJson = 0, refused = 0, libraryErrors = 0, built = 0,
                     records = 0;
  void Add(const ManifestResult& result);
  std::string Describe() const;
};

}  // namespace fuzz
}  // namespace nivora

#endif
