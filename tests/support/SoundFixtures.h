#ifndef NUV_TESTS_SUPPORT_SOUNDFIXTURES_H
#define NUV_TESTS_SUPPORT_SOUNDFIXTURES_H

// Small WAV and MOD images written by the tests, and the modules with free
// licences that Debian's game data packages install.

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace sound_fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Overwrite a field of an image already written.
inline void PutAt16(Bytes& out, size_t at, uint16_t value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

inline void PutAt32(Bytes& out, size_t at, uint32_t value) {
    PutAt16(out, at, uint16_t(value));
    PutAt16(out, at + 2, uint16_t(value >> 16));
}

inline void PutChunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

struct WavShape {
    uint16_t tag = 1; // PCM
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 8;
    Bytes data;
    Bytes before;             // chunks between the RIFF header and "fmt "
    Bytes after;              // chunks between "fmt " and "data"
    int32_t blockAlign = -1;  // -1: channels * bits / 8
    Bytes formatTail;         // the format chunk's bytes beyond 16
    uint32_t formatExtra = 0; // zero bytes after those
    int64_t dataLength = -1;  // the data chunk's stated length; -1: data's size
};

inline Bytes MakeWav(const WavShape& shape) {
    Bytes format;
    Put16(format, shape.tag);
    Put16(format, shape.channels);
    Put32(format, shape.rate);
    uint16_t block =
        uint16_t(shape.blockAlign >= 0 ? shape.blockAlign : shape.channels * shape.bits / 8);
    Put32(format, shape.rate * block);
    Put16(format, block);
    Put16(format, shape.bits);
    format.insert(format.end(), shape.formatTail.begin(), shape.formatTail.end());
    format.resize(format.size() + shape.formatExtra);
    Bytes body = {'W', 'A', 'V', 'E'};
    body.insert(body.end(), shape.before.begin(), shape.before.end());
    PutChunk(body, "fmt ", format);
    body.insert(body.end(), shape.after.begin(), shape.after.end());
    PutChunk(body, "data", shape.data);
    if (shape.dataLength >= 0)
        PutAt32(body, body.size() - shape.data.size() - 4, uint32_t(shape.dataLength));
    Bytes wav;
    PutChunk(wav, "RIFF", body);
    return wav;
}

// A chunk of odd length, followed by the pad byte RIFF puts after it.
inline Bytes OddChunk(const char* id) {
    Bytes chunk;
    PutChunk(chunk, id, {1, 2, 3});
    chunk.push_back(0);
    return chunk;
}

// The format chunk's tail of WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE): its size,
// valid bits, channel mask, and the sub-format identifier, whose first
// byte is the plain format tag (1 PCM, 3 float).
inline Bytes ExtensibleTail(uint16_t validBits, uint8_t subFormat) {
    Bytes tail;
    Put16(tail, 22);
    Put16(tail, validBits);
    Put32(tail, 0);
    tail.insert(tail.end(),
                {subFormat, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
    return tail;
}

inline Bytes ListChunk() {
    Bytes list;
    PutChunk(list, "LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 4, 0, 0, 0, 'n', 'u', 'v', 0});
    return list;
}

// 16-bit samples, little-endian.
inline Bytes Samples16(const std::vector<int16_t>& samples) {
    Bytes out;
    for (int16_t sample : samples)
        Put16(out, uint16_t(sample));
    return out;
}

// A 4-channel "M.K." module: one 8-bit sample of sampleBytes bytes (a
// square wave), one pattern of `rows` rows starting the sample on channel 0
// at speed 1 (a row lasts 20 ms), then a pattern break to the end of the
// one-entry order list. With `loop` the sample loops; `slow` plays at
// speed 31 and 33 beats per minute (libmikmod takes 32 for a speed), so
// that a row lasts 2.3 s.
inline Bytes MakeMod(uint32_t sampleBytes = 2048, int rows = 8, bool loop = false,
                     bool slow = false) {
    Bytes mod(20, 0);
    std::memcpy(mod.data(), "nuv test", 8);
    for (int s = 0; s < 31; ++s) {
        Bytes header(30, 0);
        if (s == 0) {
            header[22] = uint8_t(sampleBytes / 2 >> 8);
            header[23] = uint8_t(sampleBytes / 2);
            header[25] = 64; // volume
            // Loop from the start over the whole sample; 1 word: no loop.
            uint32_t loopWords = loop ? sampleBytes / 2 : 1;
            header[28] = uint8_t(loopWords >> 8);
            header[29] = uint8_t(loopWords);
        }
        mod.insert(mod.end(), header.begin(), header.end());
    }
    mod.push_back(1);   // one order
    mod.push_back(127); // restart byte
    Bytes orders(128, 0);
    mod.insert(mod.end(), orders.begin(), orders.end());
    mod.insert(mod.end(), {'M', '.', 'K', '.'});
    Bytes pattern(64 * 4 * 4, 0);
    const uint32_t period = 428; // C-3
    uint8_t* note = pattern.data();
    note[0] = uint8_t(period >> 8); // sample 1: high nibble 0
    note[1] = uint8_t(period);
    note[2] = 0x1F; // sample 1, effect F: speed
    note[3] = slow ? 31 : 1;
    if (slow) {
        note[4 + 2] = 0x0F; // channel 1, effect F above 31: tempo
        note[4 + 3] = 33;
    }
    uint8_t* last = pattern.data() + size_t(rows - 1) * 16;
    last[2] = 0x0D; // pattern break: the order list ends here
    mod.insert(mod.end(), pattern.begin(), pattern.end());
    for (uint32_t i = 0; i < sampleBytes; ++i)
        mod.push_back(uint8_t((i / 16) % 2 ? 0x60 : 0xA0));
    return mod;
}

struct PackagedModule {
    const char* package;
    const char* path;
};

inline void PrintTo(const PackagedModule& module, std::ostream* out) {
    *out << module.path;
}

// Real modules from Debian packages; area1-game2.mod is really an XM.
inline const std::vector<PackagedModule>& PackagedModules() {
    static const std::vector<PackagedModule> modules = {
        {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area1-game.mod"},
        {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area1-game2.mod"},
        {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/high-score.mod"},
        {"madbomber-data", "/usr/share/games/madbomber/music/waterfal.mod"},
        {"madbomber-data", "/usr/share/games/madbomber/music/fdn-arab.s3m"},
    };
    return modules;
}

inline const char* const kXmModule = "/usr/share/games/tecnoballz/musics/area1-game2.mod";
inline const char* const kModModule = "/usr/share/games/tecnoballz/musics/high-score.mod";
// Impulse Tracker: not among the formats the engine loads.
inline const char* const kItModule = "/usr/share/games/madbomber/music/bizjung.it";

inline bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline bool AllSilent(const Bytes& pcm) {
    for (uint8_t byte : pcm)
        if (byte != 0)
            return false;
    return true;
}

} // namespace sound_fixtures

#define SKIP_WITHOUT(path, package)                                                                \
    do {                                                                                           \
        if (!sound_fixtures::FileExists(path))                                                     \
            GTEST_SKIP() << path << " is missing: install the Debian package " << package;         \
    } while (0)

#endif
