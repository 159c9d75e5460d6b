// Portal.exe of the sample product: the launcher the installer points the shortcut, the
// start-with-Windows value and its final launch at. It records its start, shows a small
// window for a few seconds (or until closed, with /stay) and ends.
#include <windows.h>

#include "samples/programs/portal_window.h"
#include "samples/programs/process_facts.h"
#include "samples/programs/run_options.h"
#include "samples/programs/start_record.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
  nivora::ProcessFacts facts = nivora::CollectProcessFacts();
  nivora::RunOptions options = nivora::ReadRunOptions(facts.commandLine);
  nivora::AppendStartRecord(facts, options.stay, options.logFolder);
  return nivora::RunPortalWindow(instance, facts.programPath, options, showCommand);
}
