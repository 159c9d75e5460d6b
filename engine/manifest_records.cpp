#include "engine/manifest_records.h"

#include <algorithm>
#include <cstdlib>

#include "common/files.h"
#include "common/json_members.h"
#include "common/text.h"
#include "engine/package_folder.h"

namespace nivora {
namespace {

const wchar_t kMainComponent[] = L"Main";
const wchar_t kWallPaperComponent[] = L"WallPaper";

std::wstring TextMember(const Json::Value& element, const char* key) {
  return Utf8ToWide(JsonMemberText(element, key));
}

// The manifest gives lists as one comma-separated string, not as a JSON array.
std::vector<std::wstring> ListMember(const Json::Value& element, const char* key) {
  return SplitText(TextMember(element, key), L",");
}

// The extra records that the "Main" element describes: the browser and the launcher.
struct BundledComponent {
  const wchar_t* appPath;
  // The three keys are members of the "Main" element itself, not of a nested object.
  const char* versionKey;
  const char* unzipSizeKey;
  const char* urlKey;
};
const BundledComponent kBundledComponents[] = {
    {L"Browser", "browserVer", "browserUnzipSize", "browserUrl"},
    {L"Launch", "launchVer", "launchUnzipSize", "launchUrl"},
};

bool AppendBundledRecord(const Json::Value& main, const BundledComponent& component,
                         const PackageSource& source, ModuleList& list) {
  ModuleRecord record;
  record.isArchive = record.selected = record.hidden = true;
  record.appPath = component.appPath;
  record.widgetver = TextMember(main, component.versionKey);
  record.unzipSize = JsonMemberInt(main, component.unzipSizeKey);
  record.packageFile = NewPackageFileName(record.appPath + record.widgetver);
  record.downLoadUrl = source.Locate(TextMember(main, component.urlKey));
  if (!source.PackageSize(record.downLoadUrl, record.downloadSize)) return false;
  list.push_back(std::move(record));
  return true;
}

bool AppendElementRecords(const Json::Value& element, const PackageSource& source,
                          ModuleList& list) {
  ModuleRecord record;
  record.isArchive = true;
  record.id = TextMember(element, "id");
  record.appPath = TextMember(element, "appPath");
  record.widgetver = TextMember(element, "widgetver");
  record.name = TextMember(element, "name");
  record.desc = TextMember(element, "desc");
  record.md5 = TextMember(element, "md5");
  const bool isMain = record.appPath == kMainComponent;
  record.selected = record.hidden = isMain;
  record.unzipSize = JsonMemberInt(element, "unzipSize");
  // The download goes to this file later; the name keeps three prefix characters only.
  record.packageFile = NewPackageFileName(record.appPath + record.widgetver);
  record.secondAppNames = ListMember(element, "secondAppName");
  record.thirdAppNames = ListMember(element, "thirdAppName");
  record.downLoadUrl = source.Locate(TextMember(element, "downLoadUrl"));
  record.smallEnableImgUrl = source.LocateGiven(TextMember(element, "smallEnableImgUrl"));
  record.introduceVideoUrl = source.LocateGiven(TextMember(element, "introduceVideoUrl"));
  record.configUrl = source.LocateGiven(TextMember(element, "configUrl"));
  if (isMain) record.resourceUrl = source.Locate(TextMember(element, "resourceUrl"));
  if (record.appPath == kWallPaperComponent) {
    record.defaultPaperUrl = source.Locate(TextMember(element, "defaultPaperUrl"));
    record.defaultPaperUnzipSize = JsonMemberInt(element, "defaultPaperUnzipSize");
  }
  if (!record.smallEnableImgUrl.empty()) record.iconBytes = source.Image(record.smallEnableImgUrl);
  if (!source.PackageSize(record.downLoadUrl, record.downloadSize)) return false;
  list.push_back(std::move(record));
  if (!isMain) return true;
  for (const BundledComponent& component : kBundledComponents) {
    if (!AppendBundledRecord(element, component, source, list)) return false;
  }
  return true;
}

// The integer value of an id: blanks, an optional sign, digits; 0 without digits.
int64_t IdValue(const ModuleRecord& record) { return _wtoi64(record.id.c_str()); }

}  // namespace

bool BuildModuleList(const Json::Value& root, const PackageSource& source, ModuleList& list) {
  if (root.isObject()) return false;
  for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
    const Json::Value& element = root[i];
    // The JSON library lets null be indexed like an empty object but raises an error for texts,
    // numbers and arrays indexed by key.
    if (!element.isObject() && !element.isNull()) return false;
    if (!AppendElementRecords(element, source, list)) return false;
  }
  // Compares numbers, not texts: ids "10", "2" and "" end up as "", "2", "10". Stability keeps the
  // browser ahead of the launcher, as both count as 0.
  std::stable_sort(list.begin(), list.end(), [](const ModuleRecord& a, const ModuleRecord& b) {
    return IdValue(a) < IdValue(b);
  });
  return true;
}

}  // namespace nivora
