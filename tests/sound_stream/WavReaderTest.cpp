/*
 * Runs the same WAV bytes through the path, stream and memory readers and compares the sound
 * buffers they return with values worked out here. Most images are built in memory and then
 * altered field by field; Load hands each one to the chosen reader, Buffer frees the result, and
 * DataOf copies out the samples for comparison. The path and stream readers must widen 8-bit
 * samples to 16 bits while the memory reader keeps them, so the expected bytes depend on the
 * reader. Installed WAV files go through the same comparison, and the last test covers buffer
 * creation alone.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "NuvLib/SoundStream.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;
using sound_fixtures::PutAt16;
using sound_fixtures::PutAt32;

// A canonical 44-byte header followed by `samples`; dataLength defaults to
// the number of samples.
Bytes MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples,
              int64_t dataLength = -1) {
    sound_fixtures::WavShape shape;
    shape.channels = channels;
    shape.rate = rate;
    shape.bits = bits;
    shape.data = samples;
    // The parameter has 64 bits so that a claimed length of 0xFFFFFFFF arrives as 4294967295 and
    // stays distinct from the default -1.
    shape.dataLength = dataLength;
    return sound_fixtures::MakeWav(shape);
}

// A file that cannot be opened gives an empty vector, which the caller's check for at least 44
// bytes then reports.
Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    // An int keeps the byte 0xFF (255) apart from EOF; in a char the two could compare equal and
    // end the loop early.
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    fclose(f);
    return bytes;
}

// Here size counts bytes, whatever the sample width. b must not be null.
Bytes DataOf(const Nuv_SoundBuffer* b) {
    auto* p = static_cast<const unsigned char*>(b->data);
    return Bytes(p, p + b->size);
}

// The widening of the stream readers: (b - 128) * 256, little-endian.
Bytes Widened(const Bytes& narrow) {
    Bytes wide;
    for (unsigned char b : narrow) {
        // 0x80 gives 0, 0x00 gives -32768 (bytes 00 80) and 0xFF gives 32512 (bytes 00 7F). The
        // unsigned cast makes the shift below yield the plain high byte.
        auto v = static_cast<uint16_t>((b - 128) * 256);
        wide.push_back(v & 0xFF);
        wide.push_back(v >> 8);
    }
    return wide;
}

// Owns one reader result and deletes it at the end of the scope, also when a failed ASSERT returns
// early. It may hold null, for a file that was refused.
struct Buffer {
    Nuv_SoundBuffer* p;
    explicit Buffer(Nuv_SoundBuffer* p) : p(p) {}
    ~Buffer() { Nuv_SoundBufferDelete(p); }
    Nuv_SoundBuffer* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The three readers over the same bytes: path, stream, memory.
enum class Reader { File, FP, Ptr };
const Reader kReaders[] = {Reader::File, Reader::FP, Reader::Ptr};
// The memory reader is handed complete images only; cut or lying files go
// through the readers that see where the file ends.
const Reader kFileReaders[] = {Reader::File, Reader::FP};
const char* Name(Reader r) {
    return r == Reader::File ? "File" : r == Reader::FP ? "FP" : "Ptr";
}

// Returns what the reader returns, null for a refused image; the caller owns it. Each File call
// overwrites the same in.wav, so one directory serves a whole loop.
Nuv_SoundBuffer* Load(Reader reader, const Bytes& image, const nuv_test::TempDir& dir) {
    switch (reader) {
    case Reader::File: {
        std::string path = dir / "in.wav";
        FILE* f = fopen(path.c_str(), "wb");
        // An empty image still leaves an empty file behind, so the reader meets a file without
        // bytes and not a missing one.
        if (!image.empty())
            fwrite(image.data(), 1, image.size(), f);
        fclose(f);
        return Nuv_SoundWAVLoadFile(path.c_str());
    }
    case Reader::FP: {
        // The stream reads from this copy, so it must live until fclose. The extra byte lies
        // outside the stream's length unless the image is empty.
        Bytes copy = image;
        copy.push_back(0); // fmemopen of zero bytes is refused
        FILE* f = fmemopen(copy.data(), image.size() > 0 ? image.size() : 1, "rb");
        // Reads away the placeholder byte, so that the reader starts at the end of the stream.
        if (image.empty())
            fgetc(f);
        Nuv_SoundBuffer* b = Nuv_SoundWAVLoadFP(f);
        fclose(f);
        return b;
    }
    case Reader::Ptr:
        // No length is passed, so only the header can tell the reader where the samples end.
        return Nuv_SoundWAVLoadPtr(image.data());
    }
    return nullptr;
}

TEST(WavReader, EightBitMonoWidenedByPathAndStreamKeptByMemory) {
    nuv_test::TempDir dir;
    // The midpoint, both extremes and a neighbour of each: the values where a wrong offset or sign
    // would show.
    const Bytes samples = {0x80, 0x00, 0xFF, 0x01, 0x7F};
    const Bytes wav = MakeWav(1, 11025, 8, samples);
    for (Reader r : kReaders) {
        SCOPED_TRACE(Name(r));
        Buffer b(Load(r, wav, dir));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->rate, 11025u);
        EXPECT_EQ(b->channels, 1);
        if (r == Reader::Ptr) {
            EXPECT_EQ(b->bits, 8);
            EXPECT_EQ(DataOf(b.p), samples);
        } else {
            EXPECT_EQ(b->bits, 16);
            // Five one-byte samples become ten bytes. This is an ASSERT because the lines below
            // index into the data.
            ASSERT_EQ(b->size, 10);
            auto* s = static_cast<const int16_t*>(b->data);
            EXPECT_EQ(s[0], 0);
            EXPECT_EQ(s[1], -32768);
            EXPECT_EQ(s[2], 127 * 256);
            EXPECT_EQ(DataOf(b.p), Widened(samples));
        }
    }
}

TEST(WavReader, SixteenBitStereoUnchangedByEveryReader) {
    nuv_test::TempDir dir;
    // Two stereo frames, as little-endian words 513, -2, -32768 and 32767; any widening or byte
    // swap would change them.
    const Bytes samples = {0x01, 0x02, 0xFE, 0xFF, 0x00, 0x80, 0xFF, 0x7F};
    Bytes wav = MakeWav(2, 44100, 16, samples);
    PutAt32(wav, 4, 0); // the RIFF length plays no part
    for (Reader r : kReaders) {
        SCOPED_TRACE(Name(r));
        Buffer b(Load(r, wav, dir));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->rate, 44100u);
        EXPECT_EQ(b->channels, 2);
        EXPECT_EQ(b->bits, 16);
        EXPECT_EQ(DataOf(b.p), samples);
    }
}

TEST(WavReader, HeaderFieldsAreTakenAsTheyStand) {
    // Format tag and block lengths are not examined; channels and bits are
    // signed 16-bit values.
    nuv_test::TempDir dir;
    Bytes wav = MakeWav(1, 8000, 16, {1, 2, 3, 4});
    PutAt16(wav, 20, 0x55);   // a compressed format
    PutAt32(wav, 16, 99);     // format block length
    PutAt16(wav, 22, 0xFFFF); // channels -1
    PutAt16(wav, 34, 0x8000); // bits -32768
    for (Reader r : kReaders) {
        SCOPED_TRACE(Name(r));
        Buffer b(Load(r, wav, dir));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->channels, -1);
        // Since -32768 is not 8, no reader widens the samples.
        EXPECT_EQ(b->bits, -32768);
        EXPECT_EQ(DataOf(b.p), Bytes({1, 2, 3, 4}));
    }
}

TEST(WavReader, RejectsBadIdentifiersAndShortHeaders) {
    nuv_test::TempDir dir;
    const Bytes good = MakeWav(1, 8000, 16, {1, 2});
    struct Case {
        const char* what;
        size_t at;
        const char* id;
    } cases[] = {{"RIFF", 0, "RIFX"}, {"WAVE", 8, "AVI "}, {"data", 36, "fact"}};
    for (const Case& c : cases) {
        Bytes bad = good;
        // Copies four characters without the terminator, which would otherwise overwrite the first
        // byte of the next field.
        memcpy(&bad[c.at], c.id, 4);
        for (Reader r : kReaders) {
            SCOPED_TRACE(std::string(c.what) + " " + Name(r));
            EXPECT_EQ(Load(r, bad, dir), nullptr);
        }
    }
    // Every cut ends inside the 44-byte header, from an empty file up to one byte short.
    for (size_t length = 0; length < 44; ++length) {
        Bytes cut(good.begin(), good.begin() + length);
        for (Reader r : kFileReaders) {
            SCOPED_TRACE(std::to_string(length) + " bytes, " + Name(r));
            EXPECT_EQ(Load(r, cut, dir), nullptr);
        }
    }
}

// A data length larger than the file: the buffer holds the samples the file
// has, and size counts just those.
TEST(WavReader, DataLengthBeyondTheFileGivesTheSamplesThatAreThere) {
    nuv_test::TempDir dir;
    const Bytes samples = {0x10, 0x20, 0x30};
    struct Case {
        uint16_t bits;
        // The last two values are negative when taken as signed 32-bit numbers, and 0x80000000
        // doubled for widening wraps to 0 in 32 bits.
        uint32_t claimed;
    } cases[] = {{16, 1000}, {8, 1000}, {16, 0xFFFFFFFF}, {8, 0x80000000}};
    for (const Case& c : cases) {
        const Bytes wav = MakeWav(1, 8000, c.bits, samples, c.claimed);
        for (Reader r : kFileReaders) {
            SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.claimed) + ", " +
                         Name(r));
            Buffer b(Load(r, wav, dir));
            ASSERT_TRUE(b);
            // At 16 bits the three bytes are one and a half samples, and the odd byte is still
            // expected.
            EXPECT_EQ(DataOf(b.p), c.bits == 8 ? Widened(samples) : samples);
        }
    }
}

TEST(WavReader, StreamIsLeftAfterTheDataAndOpen) {
    Bytes wav = MakeWav(1, 8000, 16, {1, 2, 3, 4});
    wav.insert(wav.end(), {'L', 'I', 'S', 'T'});
    FILE* f = fmemopen(wav.data(), wav.size(), "rb");
    Buffer b(Nuv_SoundWAVLoadFP(f));
    ASSERT_TRUE(b);
    // 44 header bytes plus 4 data bytes, so the next read gives the first byte of the block that
    // follows.
    EXPECT_EQ(ftell(f), 48);
    EXPECT_EQ(fgetc(f), 'L');
    fclose(f);
}

TEST(WavReader, MemoryImageIsOnlyRead) {
    const Bytes wav = MakeWav(1, 8000, 8, {1, 2, 3});
    Bytes image = wav;
    Buffer b(Nuv_SoundWAVLoadPtr(image.data()));
    ASSERT_TRUE(b);
    EXPECT_EQ(image, wav);
    image.assign(image.size(), 0xEE); // the buffer holds its own copy
    EXPECT_EQ(DataOf(b.p), Bytes({1, 2, 3}));
    EXPECT_EQ(Nuv_SoundWAVLoadPtr(nullptr), nullptr);
}

TEST(WavReader, MissingFileGivesNull) {
    nuv_test::TempDir dir;
    EXPECT_EQ(Nuv_SoundWAVLoadFile((dir / "absent.wav").c_str()), nullptr);
}

// WAV files as Debian ships them. Only the canonical layout is read: the
// "data" block must start at offset 36. Blocks after the data are never
// looked at, so a trailing LIST block does no harm.
struct RealWav {
    const char* package;
    const char* path;
    bool accepted;
    const char* why;
};

// A 12-byte RIFF header, an 8-byte block header and a 16-byte format block put "data" at 36; an
// 18-byte format block moves it to 38.
const RealWav kRealWavs[] = {
    {"alsa-utils", "/usr/share/sounds/alsa/Front_Left.wav", true,
     "canonical 16-bit mono, 48000 Hz"},
    {"madbomber-data", "/usr/share/games/madbomber/sounds/can-shake.wav", true,
     "canonical 16-bit stereo"},
    {"madbomber-data", "/usr/share/games/madbomber/sounds/confirm.wav", true,
     "canonical 8-bit mono"},
    {"madbomber-data", "/usr/share/games/madbomber/sounds/fuse.wav", true,
     "LIST block after the data"},
    {"abe-data", "/usr/share/games/abe/sounds/gem.wav", true, "8-bit, LIST block after the data"},
    {"lbreakout2-data", "/usr/share/games/lbreakout2/gui_theme/edit.wav", true,
     "odd data length and its pad byte"},
    {"lbreakout2-data", "/usr/share/games/lbreakout2/sounds/shot.wav", false,
     "18-byte format block puts the data at offset 38"},
    {"ltris", "/usr/share/games/ltris/sounds/nextlevel.wav", false, "18-byte format block"},
    {"ltris", "/usr/share/games/ltris/sounds/leftright.wav", false,
     "fact block between format and data"},
    {"madbomber-data", "/usr/share/games/madbomber/sounds/explosion.wav", false,
     "18-byte format block and a fact block"},
    {"njam-data", "/usr/share/games/njam/data/mapend.wav", false,
     "18-byte format block and a fact block"},
    {"circuslinux-data", "/usr/share/games/circuslinux/data/sounds/splat.wav", false,
     "18-byte format block and a fact block"},
};

// GoogleTest finds this overload by argument type and prints the path instead of the raw bytes of
// the struct.
void PrintTo(const RealWav& w, std::ostream* os) {
    *os << w.path;
}

class RealWavFiles : public testing::TestWithParam<RealWav> {};

TEST_P(RealWavFiles, EveryReaderAgrees) {
    const RealWav& w = GetParam();
    struct stat st;
    // A package that is not installed skips its case instead of failing it.
    if (stat(w.path, &st) != 0)
        GTEST_SKIP() << w.path << " is missing: install the Debian package " << w.package;
    SCOPED_TRACE(w.why);
    const Bytes file = ReadFile(w.path);
    ASSERT_GE(file.size(), 44u);
    nuv_test::TempDir dir;
    for (Reader r : kReaders) {
        SCOPED_TRACE(Name(r));
        // The path reader opens the installed file itself; the other two get the bytes read above.
        Buffer b(r == Reader::File ? Nuv_SoundWAVLoadFile(w.path) : Load(r, file, dir));
        ASSERT_EQ(static_cast<bool>(b), w.accepted);
        if (!w.accepted)
            continue;
        uint32_t length = file[40] | file[41] << 8 | file[42] << 16 | file[43] << 24;
        // Keeps the range below inside the file. It may be shorter than the file, since a pad byte
        // or a LIST block can follow.
        ASSERT_LE(44 + length, file.size());
        const Bytes samples(file.begin() + 44, file.begin() + 44 + length);
        const int bits = file[34];
        // Little-endian: 48000 is stored as 80 BB 00, that is 128 + 187 * 256. Three bytes cover
        // rates below 16777216.
        EXPECT_EQ(b->rate, static_cast<uint32_t>(file[24] | file[25] << 8 | file[26] << 16));
        EXPECT_EQ(b->channels, file[22]);
        bool widened = bits == 8 && r != Reader::Ptr;
        EXPECT_EQ(b->bits, widened ? 16 : bits);
        EXPECT_EQ(DataOf(b.p), widened ? Widened(samples) : samples);
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, RealWavFiles, testing::ValuesIn(kRealWavs),
                         [](const testing::TestParamInfo<RealWav>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the first row becomes alsa_utils_Front_Left_wav.
                             std::string path = info.param.path;
                             std::string name = std::string(info.param.package) + "_" +
                                                path.substr(path.rfind('/') + 1);
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(SoundBuffer, CreateCopiesTheSamplesAndStoresTheArguments) {
    Bytes samples = {9, 8, 7, 6};
    Buffer b(Nuv_SoundBufferCreate(samples.data(), 4, 22050, 2, 8));
    ASSERT_TRUE(b);
    // Changing the source after creation shows that the buffer does not point into it.
    samples[0] = 0;
    EXPECT_EQ(DataOf(b.p), Bytes({9, 8, 7, 6}));
    EXPECT_EQ(b->rate, 22050u);
    EXPECT_EQ(b->channels, 2);
    EXPECT_EQ(b->bits, 8);

    // No samples is a valid request even with a null source: the buffer exists and its data
    // pointer is not null.
    Buffer empty(Nuv_SoundBufferCreate(nullptr, 0, 1, 1, 1));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size, 0);
    EXPECT_NE(empty->data, nullptr);

    // A negative size is refused. Deleting null must do nothing, which Buffer's destructor relies
    // on for refused files.
    EXPECT_EQ(Nuv_SoundBufferCreate(samples.data(), -1, 1, 1, 16), nullptr);
    Nuv_SoundBufferDelete(nullptr);
}

} // namespace
