// Refresher.exe of the sample product (and, under other names, the helper processes of
// its components): records its start and ends at once, or with /stay waits until it is
// terminated, so that tests have a running product process to stop.
#include <windows.h>

#include "samples/programs/process_facts.h"
#include "samples/programs/run_options.h"
#include "samples/programs/start_record.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  nivora::ProcessFacts facts = nivora::CollectProcessFacts();
  nivora::RunOptions options = nivora::ReadRunOptions(facts.commandLine);
  nivora::AppendStartRecord(facts, options.stay, options.logFolder);
  while (options.stay) Sleep(INFINITE);
  return 0;
}
