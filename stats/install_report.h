// The body of the install report sent to the statistics server.
#ifndef NIVORA_STATS_INSTALL_REPORT_H
#define NIVORA_STATS_INSTALL_REPORT_H

#include <cstdint>
#include <string>

namespace nivora {

// JsonCpp's styled text of {"deviceNumber": DeviceNumber(), "installType": installType,
// "moduleId": 0}: tab indent, " : " between key and value, keys in byte order, a line
// feed after every line. installType is 1 when an installation of the product's first
// major version was found, else 0.
std::string BuildInstallReport(int32_t installType);

}  // namespace nivora

#endif
