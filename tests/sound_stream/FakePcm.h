#ifndef NUV_TESTS_SOUND_STREAM_FAKEPCM_H
#define NUV_TESTS_SOUND_STREAM_FAKEPCM_H

// A scripted stand-in for the playback call set, for the paths of the
// stream logic that no real device takes on request: refused info and
// setup calls, failures while recovering from an underrun, a platform that
// returns null instead of ending the process.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sound/alsa/PcmDevice.h"

namespace fake_pcm {

// Clears the script and the log; the platform becomes Linux's.
void Reset();
// The next call of that name ("open", "info", "disable", "params",
// "prepare", "setup", "status", "write", "flush", "close") returns result;
// calls with nothing scripted succeed, and writes accept everything.
void Script(const std::string& call, int result);
// The next status call reports this state.
void ScriptStatus(int32_t state, uint32_t bytesProcessed);
nuv::PcmPlatform& Platform();
// A plugin-disable call that the platform can point at.
int DisablePlugins(nuv::PcmHandle* handle);

// Every call in order, with "params <rate> <voices> <fragment bytes> <min
// free> <max queued>" for the channel parameters and "write <bytes> #<first
// byte>" for writes; the test adds its own entries (the fill calls).
void Log(const std::string& entry);
std::vector<std::string> Calls();

} // namespace fake_pcm

#endif
