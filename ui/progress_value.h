// The install page's one bar over three phases: migration 30 points, download 60 and
// extraction 10, where a phase that did not run gives its share to the next one.
#ifndef NIVORA_UI_PROGRESS_VALUE_H
#define NIVORA_UI_PROGRESS_VALUE_H

namespace nivora {

// Each takes the phase's own percent and gives the bar's value, computed in double
// precision and truncated toward zero (so a download at 100 % without a migration
// shows 89, not 90).
int MigrationBarValue(int percent);
int DownloadBarValue(int percent, bool migrationSeen);
int ExtractBarValue(int percent, bool migrationSeen, bool downloadSeen);

}  // namespace nivora

#endif
