// A stand-in for the outside firmware-update library: the eight entry points the editor
// binds, each noting its call, and controls through which a test sets what the polls
// answer. Built twice: complete, and without RQ_GetRestart (FAKE_FIRMWARE_WITHOUT_RESTART).
#include <atomic>
#include <mutex>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mutex;
std::string g_calls;
std::atomic<int> g_status{0};
std::atomic<int> g_timeOut{0};
std::atomic<int> g_restart{0};

void Note(const std::string& call) {
  std::lock_guard lock(g_mutex);
  if (!g_calls.empty()) g_calls += ' ';
  g_calls += call;
}

}  // namespace

FAKE_EXPORT int RQ_Init(int product, int vendor, const unsigned char* parameters, void* owner) {
  Note("Init(" + std::to_string(product) + "," + std::to_string(vendor) + (parameters ? ",block" : ",null") +
       (owner ? ",owner)" : ",null)"));
  return 1;
}

FAKE_EXPORT int RQ_ResetBuffer(const unsigned char* image, unsigned int size) {
  Note("ResetBuffer(" + std::to_string(image ? size : 0) + ")");
  return 1;
}

FAKE_EXPORT int RQ_Start() {
  Note("Start");
  return 1;
}

FAKE_EXPORT int RQ_GetStatus() {
  Note("GetStatus");
  return g_status;
}

FAKE_EXPORT void RQ_SetTimeOut(int value) {
  Note("SetTimeOut(" + std::to_string(value) + ")");
  g_timeOut = value;
}

FAKE_EXPORT int RQ_GetTimeOut() {
  Note("GetTimeOut");
  return g_timeOut;
}

FAKE_EXPORT void RQ_SetParent(void* owner) { Note(owner ? "SetParent(owner)" : "SetParent(null)"); }

#ifndef FAKE_FIRMWARE_WITHOUT_RESTART
FAKE_EXPORT int RQ_GetRestart() {
  Note("GetRestart");
  return g_restart;
}
#endif

// Controls of the tests.
FAKE_EXPORT void FakeFirmware_Set(int status, int timeOut, int restart) {
  g_status = status;
  g_timeOut = timeOut;
  g_restart = restart;
}

// The calls since the last reset, separated by blanks; the text stays valid until the next call.
FAKE_EXPORT const char* FakeFirmware_Calls() {
  static std::string copy;
  std::lock_guard lock(g_mutex);
  copy = g_calls;
  return copy.c_str();
}

FAKE_EXPORT void FakeFirmware_Reset() {
  std::lock_guard lock(g_mutex);
  g_calls.clear();
  g_status = 0;
  g_timeOut = 0;
  g_restart = 0;
}
