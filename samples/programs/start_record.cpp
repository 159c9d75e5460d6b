/*
 * Turns the facts of a start into one line of JSON and appends it to a log file. AppendStartRecord
 * reads the clock once, formats the line, then tries the chosen folder and the temporary folder in
 * turn until one write succeeds. Naming and formatting depend on their arguments alone, so they
 * can be checked without touching a disk.
 */
#include "samples/programs/start_record.h"

#include <cstdio>

#include "common/handles.h"
#include "common/paths.h"
#include "common/text.h"

namespace nivora {
namespace {

// Works byte by byte on the UTF-8 text. The bytes of multi-byte characters are all 0x80 or above,
// so none is mistaken for a quote, a backslash or a control character, and they pass through
// unchanged.
std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (char c : WideToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would count
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

const wchar_t* ElevationText(ElevationKind kind) {
  switch (kind) {
    case ElevationKind::Default: return L"default";
    case ElevationKind::Full: return L"full";
    case ElevationKind::Limited: return L"limited";
    case ElevationKind::Unknown: break;
  }
  return L"unknown";
}

std::wstring TimeText(const SYSTEMTIME& t) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // When the buffer is too small the call returns the size it needs, so a length above MAX_PATH
  // means there is no path to use.
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// FILE_APPEND_DATA makes each write land at the end even when two programs append at once.
bool AppendToFile(const std::wstring& path, const std::string& line) {
  // Sharing for writing lets another program hold the log open at the same time, and OPEN_ALWAYS
  // creates the file on the first start.
  UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  // The line goes out in a single call, and a partial write counts as failure, which sends the
  // caller on to the next folder.
  return WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size();
}

}  // namespace

std::wstring StartLogName(const std::wstring& programPath) {
  std::wstring stem = FileStemOfPath(programPath);
  for (wchar_t& c : stem) {
    // Only A to Z change, so the name does not depend on the locale.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return stem + L"-started.log";
}

std::string FormatStartRecord(const ProcessFacts& facts, bool stays, const SYSTEMTIME& localTime) {
  std::string line = "{\"time\": " + JsonString(TimeText(localTime));
  line += ", \"program\": " + JsonString(FileNameOf(facts.programPath));
  line += ", \"path\": " + JsonString(facts.programPath);
  line += ", \"workingFolder\": " + JsonString(facts.workingFolder);
  line += ", \"commandLine\": " + JsonString(facts.commandLine);
  line += ", \"pid\": " + std::to_string(facts.processId);
  line += std::string(", \"elevated\": ") + JsonBool(facts.elevated);
  line += ", \"elevationType\": " + JsonString(ElevationText(facts.elevationKind));
  line += std::string(", \"admin\": ") + JsonBool(facts.admin);
  line += std::string(", \"stay\": ") + JsonBool(stays);
  return line + "}\n";
}

std::wstring AppendStartRecord(const ProcessFacts& facts, bool stays, const std::wstring& logFolder) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  std::string line = FormatStartRecord(facts, stays, now);
  std::wstring name = StartLogName(facts.programPath);
  std::wstring folder = logFolder.empty() ? FolderOfPath(facts.programPath) : logFolder;
  for (const std::wstring& candidate : {folder, TempFolder()}) {
    // The folder is empty when the program's path could not be read, and the temporary one when
    // its lookup failed.
    if (candidate.empty()) continue;
    std::wstring path = EnsureTrailingBackslash(candidate) + name;
    if (AppendToFile(path, line)) return path;
  }
  return std::wstring();
}

}  // namespace nivora
