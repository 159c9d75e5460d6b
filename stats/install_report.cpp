#include "stats/install_report.h"

#include <json/value.h>

#include "stats/device_number.h"

namespace nivora {

std::string BuildInstallReport(int32_t installType) {
  // The server reads the styled form; JsonCpp's object keeps its keys in byte order.
  Json::Value report(Json::objectValue);
  report["deviceNumber"] = DeviceNumber();
  report["installType"] = installType;
  report["moduleId"] = 0;
  return report.toStyledString();
}

}  // namespace nivora
