// The machine state every benchmark run of the engine or the wizard starts from.
#ifndef NIVORA_BENCH_COMMON_PRODUCT_STATE_H
#define NIVORA_BENCH_COMMON_PRODUCT_STATE_H

#include <string>

namespace nivora {

// No earlier installation (the uninstall entry a previous run registered is removed,
// so that every run does the same work), the product's data folder at dataFolder
// (through the product key's "NivoraAppData") and its devconfig.ini pointing the
// manifest at baseUrl. Call before anything reads the data folder. False when the
// data folder or devconfig.ini cannot be written.
bool ResetProductState(const std::wstring& dataFolder, const std::wstring& baseUrl);

}  // namespace nivora

#endif
