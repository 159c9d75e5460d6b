// The line a sample program appends when it starts, so that a test (or a person) can
// see that it ran, from where, in which folder, with which rights and arguments.
#ifndef NIVORA_SAMPLES_PROGRAMS_START_RECORD_H
#define NIVORA_SAMPLES_PROGRAMS_START_RECORD_H

#include <windows.h>

#include <string>

#include "samples/programs/process_facts.h"

namespace nivora {

// "<program stem in lower case>-started.log": "portal-started.log" for Portal.exe.
std::wstring StartLogName(const std::wstring& programPath);

// One JSON object on one line, ending in "\n": time, program, path, workingFolder,
// commandLine, pid, elevated, elevationType, admin, stay.
std::string FormatStartRecord(const ProcessFacts& facts, bool stays, const SYSTEMTIME& localTime);

// Appends the record to StartLogName in logFolder (the program's own folder when empty);
// when that file cannot be written, to the same name in the user's temporary folder.
// Returns the file written, or the empty text.
std::wstring AppendStartRecord(const ProcessFacts& facts, bool stays, const std::wstring& logFolder);

}  // namespace nivora

#endif
