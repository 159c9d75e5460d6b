// The signing time of the newest manifest this machine installed from, kept in the
// uninstall entry (machine-wide, and only an administrator can lower it), so that an
// older signed release is never installed over it.
#ifndef NIVORA_SYSTEM_ACCEPTED_MANIFEST_TIME_H
#define NIVORA_SYSTEM_ACCEPTED_MANIFEST_TIME_H

#include <cstdint>

namespace nivora {

// The value's name in the uninstall entry: a REG_QWORD of Unix seconds.
extern const wchar_t kAcceptedManifestTimeValue[];  // "AcceptedManifestTime"

// 0 when there is no uninstall entry or no such value.
int64_t ReadAcceptedManifestTime();
// Raises the value to seconds (never lowers it) in the existing uninstall entry; false
// when the entry does not open or the value cannot be written.
bool RecordAcceptedManifestTime(int64_t seconds);

}  // namespace nivora

#endif
