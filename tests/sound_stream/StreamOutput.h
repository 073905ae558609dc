#ifndef NUV_TESTS_SOUND_STREAM_STREAMOUTPUT_H
#define NUV_TESTS_SOUND_STREAM_STREAMOUTPUT_H

#include <string>

// The streaming thread prints "In Streamer!\n" as it ends, once Delete has
// cleared the flag and before the join returns: anywhere after "set
// running\n" and before "done thread!\n". Returns out without that line
// when it is there once, in that stretch; otherwise out unchanged.
inline std::string WithoutThreadEnd(const std::string& out) {
    const std::string line = "In Streamer!\n";
    size_t at = out.find(line);
    size_t from = out.find("set running\n");
    size_t to = out.find("done thread!\n");
    if (at == std::string::npos || from == std::string::npos || to == std::string::npos ||
        at < from || at > to || out.find(line, at + 1) != std::string::npos)
        return out;
    return out.substr(0, at) + out.substr(at + line.size());
}

#endif
