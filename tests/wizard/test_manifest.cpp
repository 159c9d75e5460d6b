/*
 * Builds the manifest's JSON by joining fixed text with three choices: Main's unzip size,
 * WallPaper's package file and Dock's process names.
 */
#include "test_manifest.h"

namespace wizardtest {

// Choices are inserted unescaped, so a quote or backslash in one would break the JSON. By default
// Main unzips to 1000, WallPaper to 2000 and Dock to 3000.
std::string TestManifest(const ManifestChoices& choices) {
  return R"([
  {"id": "1", "appPath": "Main", "widgetver": "2.0.2", "name": "主程序",
   "downLoadUrl": "{S}/packages/Main.7z", "unzipSize": )" +
         std::to_string(choices.mainUnzipSize) + R"(,
   "browserVer": "1.0", "browserUrl": "{S}/packages/Browser.7z", "browserUnzipSize": 1000,
   "launchVer": "1.0", "launchUrl": "{S}/packages/Launch.7z", "launchUnzipSize": 1000},
  {"id": "2", "appPath": "WallPaper", "widgetver": "1.0", "name": "动态壁纸",
   "desc": "海量动态壁纸，每天更新的高清资源，一键设为桌面", "unzipSize": 2000,
   "downLoadUrl": "{S}/packages/)" +
         choices.wallPaperPackage + R"(", "smallEnableImgUrl": "{S}/images/wallpaper.png"},
  {"id": "3", "appPath": "Dock", "widgetver": "1.2", "name": "停靠栏", "desc": "桌面停靠栏",
   "unzipSize": 3000, "downLoadUrl": "{S}/packages/Dock.7z", "secondAppName": ")" +
         choices.dockProcesses + R"(", "smallEnableImgUrl": "{S}/images/dock.png"}
])";
}

}  // namespace wizardtest
