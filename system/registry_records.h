// The registry records of the product: the uninstall entry, the per-user product key,
// the start-with-Windows value and the older generation's desktop menu key.
//
// Every key lives in the 32-bit registry view, which is where the 32-bit installer
// puts them; a 64-bit build asks for that view explicitly so both builds write and
// read the same records.
#ifndef NIVORA_SYSTEM_REGISTRY_RECORDS_H
#define NIVORA_SYSTEM_REGISTRY_RECORDS_H

#include <windows.h>

#include "common/handles.h"
#include "system/install_facts.h"

namespace nivora {

// Under HKEY_LOCAL_MACHINE.
extern const wchar_t kUninstallParentKey[];  // SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall
extern const wchar_t kUninstallEntryKey[];   // ...\Uninstall\nivora
// Under HKEY_CURRENT_USER.
extern const wchar_t kProductKey[];  // SOFTWARE\nivora
extern const wchar_t kRunKey[];      // SOFTWARE\Microsoft\Windows\CurrentVersion\Run
extern const wchar_t kRunValueName[];  // nivora
// Under HKEY_CLASSES_ROOT.
extern const wchar_t kDesktopMenuParentKey[];  // Directory\Background\shell
extern const wchar_t kProductKeyName[];        // nivora

// A program path as a stored command line takes it: quoted when it holds a blank, so that
// Windows does not run "D:\My.exe" for "D:\My Apps\Nivora\uninstall.exe".
std::wstring QuotedWhenBlank(const std::wstring& path);
// The program path of a stored command line: the text inside its leading pair of quotes,
// or the whole text when it does not start with one (as earlier versions stored it).
std::wstring UnquotedPath(const std::wstring& commandLine);
// UnquotedPath of a value read with ReadRegistryText.
std::wstring ReadRecordPath(HKEY key, const wchar_t* name);

// Access mask for every record key: full access in the 32-bit view.
REGSAM RecordKeyAccess();

// Opens an existing record key with RecordKeyAccess(); an invalid key when it fails.
// The detection of an earlier installation reads the records through this.
UniqueRegKey OpenRecordKey(HKEY root, const wchar_t* path);

// Writes the nine values of the uninstall entry (opened, else created); its
// "UninstallString" is quoted when it holds a blank. True when the key was opened or
// created; failed value writes are ignored.
bool WriteUninstallEntry(const InstallFacts& facts);
// "installBiZhiDir", "installDir", "ProductVersion", "UpdateVersion" in the product key
// (opened, else created). True when the key was opened or created.
bool WriteProductKey(const InstallFacts& facts);
// "NivoraAppData" = GetDataFolder() in the existing product key; true when it opened.
bool WriteDataFolderValue();
// The Run value "nivora" = launcher path (quoted when it holds a blank); true when the
// Run key opened.
bool EnableAutoStart(const InstallFacts& facts);
// Deletes the Run value; true when the key opened and the value was deleted.
bool DisableAutoStart();
// Deletes the uninstall entry; a key that has subkeys stays and gives false.
bool RemoveUninstallEntry();
// Deletes HKCR\Directory\Background\shell\nivora with its subkeys.
bool RemoveDesktopMenu();

}  // namespace nivora

#endif
