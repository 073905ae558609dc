// The engine facade over libmikmod: settings, loaders, the pulled software
// mixer, effect voices with completion callbacks, sounds and songs.
//
// Effect voices are driven through libmikmod's mixer-level VC_ calls: the
// Voice_ calls take a signed byte for the voice number and so cannot reach
// voices above 127. The mixer-level calls do not check the voice number:
// the player keeps libmikmod's exact voice counts.

#include "sound/MP_Player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sound/FileImage.h"
#include "sound/LittleEndian.h"

namespace {

// libmikmod's output driver: the software mixer with no device behind it.
// Autodetecting a driver can end the process when ALSA has no device, so
// this is the only driver registered by the player and it is selected by
// number. The mixer's output is pulled by MP_ReadBuffer, never pushed.
BOOL PullIsPresent() {
    return 1;
}
void PullUpdate() {}

MDRIVER pullDriver = {nullptr,
                      "NuvLib pull mixer",
                      "NuvLib pull mixer: output read by MP_ReadBuffer",
                      0,
                      255,
                      "nuvpull",
                      nullptr,
                      nullptr,
                      PullIsPresent,
                      VC_SampleLoad,
                      VC_SampleUnload,
                      VC_SampleSpace,
                      VC_SampleLength,
                      VC_Init,
                      VC_Exit,
                      nullptr,
                      VC_SetNumVoices,
                      VC_PlayStart,
                      VC_PlayStop,
                      PullUpdate,
                      PullUpdate,
                      VC_VoiceSetVolume,
                      VC_VoiceGetVolume,
                      VC_VoiceSetFrequency,
                      VC_VoiceGetFrequency,
                      VC_VoiceSetPanning,
                      VC_VoiceGetPanning,
                      VC_VoicePlay,
                      VC_VoiceStop,
                      VC_VoiceStopped,
                      VC_VoiceGetPosition,
                      VC_VoiceRealVolume};

struct LoaderBit {
    int32_t bit;
    MLOADER* loader;
};

// Registration order is the order in which loading tries them.
const LoaderBit loaders[] = {{1, &load_uni},  {2, &load_xm},    {4, &load_s3m},
                             {8, &load_mod},  {16, &load_mtm},  {32, &load_stm},
                             {64, &load_med}, {128, &load_ult}, {256, &load_669}};

// libmikmod keeps drivers and loaders in lists for the life of the process
// and appending one that is already last makes the list a cycle, so each is
// registered once per process.
int32_t registeredLoaders = 0;

int PullDriverNumber() {
    static bool registered = false;
    if (!registered) {
        MikMod_RegisterDriver(&pullDriver);
        registered = true;
    }
    int number = 1;
    for (MDRIVER* driver = MikMod_DriverByOrdinal(number); driver != &pullDriver;
         driver = MikMod_DriverByOrdinal(++number)) {
    }
    return number;
}

void RegisterLoaders(int32_t mask) {
    for (const LoaderBit& entry : loaders) {
        if ((mask & entry.bit) != 0 && (registeredLoaders & entry.bit) == 0) {
            MikMod_RegisterLoader(entry.loader);
            registeredLoaders |= entry.bit;
        }
    }
}

// NaN goes to the low end.
float Clamp(float value, float low, float high) {
    if (!(value > low))
        return low;
    return value > high ? high : value;
}

// libmikmod's mixer has at most 255 voices; asking for more makes its voice
// limiter drop voices behind the player's back, so a song gets what the
// effect voices leave.
int32_t SongChannelLimit(const MP_Player* player) {
    return player->maxSongChannels - int32_t(player->effects.size());
}

// As libmikmod scales a voice volume of 0 .. 256 for an effect voice.
void SetMixerVolume(UBYTE voice, ULONG volume, ULONG groupVolume) {
    VC_VoiceSetVolume(voice, UWORD(volume * md_volume * groupVolume / 16384));
}

// As libmikmod scales a panning by the stereo separation.
void SetMixerPanning(UBYTE voice, int32_t pan) {
    VC_VoiceSetPanning(voice, ULONG((pan - 128) * md_pansep / 128 + 128));
}

// Stops a voice for good: the mixer starts a voice that was started since
// its last run even when it has been stopped since, unless its frequency
// is 0.
void SilenceVoice(UBYTE voice) {
    VC_VoiceStop(voice);
    VC_VoiceSetFrequency(voice, 0);
}

void SilenceMusicVoices(const MP_Player* player) {
    for (int32_t voice = 0; voice < player->musicVoices; ++voice)
        SilenceVoice(UBYTE(voice));
}

// The player whose song libmikmod's tick plays, and that tick itself.
MP_Player* tickingPlayer = nullptr;
MikMod_player_t libmikmodTick = nullptr;

// libmikmod's tick, then: a song that has just passed the end of its order
// list plays no more. libmikmod leaves its voices as they were, so a
// looping instrument would hold its note for ever.
void SongTick() {
    libmikmodTick();
    MP_Player* player = tickingPlayer;
    if (player != nullptr && player->song != nullptr && !player->songOver &&
        player->song->sngpos >= player->song->numpos) {
        player->songOver = true;
        SilenceMusicVoices(player);
    }
}

void RegisterTick() {
    static bool registered = false;
    if (!registered) {
        libmikmodTick = MikMod_RegisterPlayer(SongTick);
        registered = true;
    }
}

// libmikmod has a fixed number of sample slots (384), shared by sounds and
// songs, and a sound keeps its slot until the player goes: a game that
// loads its effects again and again runs out, and from then on every load
// fails. Said once, so that it is not taken for broken files.
void NoteFailedLoad(MP_Player* player) {
    if (MikMod_errno != MMERR_OUT_OF_HANDLES || player->saidOutOfSlots)
        return;
    player->saidOutOfSlots = true;
    std::printf("ACK! All sample slots are in use: no more sounds or songs can be loaded "
                "(load each sound once, or delete the mixer and create it again)\n");
}

UBYTE EffectVoiceNumber(const MP_Player* player, size_t index) {
    return UBYTE(size_t(player->musicVoices) + index);
}

void StopEffectVoice(MP_Player* player, size_t index);

// Releases the mixer's copy of a sound's samples; false when they were
// released already. Every other voice still playing them is stopped first,
// so that the mixer never reads them again.
bool ReleaseSamples(MP_Player* player, Nuv_Sound sound) {
    if (sound == nullptr || sound->handle < 0)
        return false;
    SWORD handle = sound->handle;
    sound->handle = -1;
    for (size_t i = 0; i < player->effects.size(); ++i)
        if (player->effects[i].instance == sound)
            StopEffectVoice(player, i);
    // A load may be looking for a free slot meanwhile: the slot is freed by
    // the next holder of the load lock.
    uint32_t count = player->releasedCount.load(std::memory_order_relaxed);
    if (count - player->freedCount.load(std::memory_order_acquire) < kMP_SampleSlots) {
        player->released[count % kMP_SampleSlots] = handle;
        player->releasedCount.store(count + 1, std::memory_order_release);
    }
    return true;
}

// A one-shot whose samples are gone is spent: its record waits for the next
// sound loaded. Kept, it would stay until the player goes.
void KeepSpent(MP_Player* player, Nuv_Sound sound) {
    try {
        player->spent.push_back(sound);
    } catch (const std::bad_alloc&) {
        // It stays among the player's records and goes with them.
    }
}

// A voice that played has stopped: it takes its completion callback and
// runs it after releasing the samples.
void CompleteEffectVoice(MP_Player* player, size_t index) {
    MP_EffectVoice& voice = player->effects[index];
    voice.playing = false;
    voice.ended = false;
    MP_SoundDoneFunc done = voice.done;
    void* data = voice.doneData;
    voice.done = nullptr;
    voice.doneData = nullptr;
    if (done != nullptr) {
        Nuv_Sound sound = voice.instance;
        bool released = ReleaseSamples(player, sound);
        done(data);
        // Only now: the callback still names the sound.
        if (released)
            KeepSpent(player, sound);
    }
}

void StopEffectVoice(MP_Player* player, size_t index) {
    player->effects[index].critical = 0;
    if (!player->effects[index].playing)
        return;
    SilenceVoice(EffectVoiceNumber(player, index));
    CompleteEffectVoice(player, index);
}

// A song start sets the voice counts again: every effect falls silent
// without its completion callback. The one-shots among them are spent as at
// any other end, so their samples are released; kept, they would hold
// sample slots for the rest of the session.
void CutOffEffects(MP_Player* player) {
    for (MP_EffectVoice& voice : player->effects) {
        if (voice.playing && voice.done != nullptr && voice.instance->handle >= 0) {
            VC_SampleUnload(voice.instance->handle);
            voice.instance->handle = -1;
            KeepSpent(player, voice.instance);
        }
    }
    player->effects.assign(player->effects.size(), MP_EffectVoice());
    player->pool = 0;
}

// Chooses an effect voice and starts the sound on it; the voice number, or
// -1 when none can be had. A free voice is preferred, searching from the
// rotating pool index; when all are busy, the first one at or after the
// index that is not critical is taken over.
int32_t StartOnEffectVoice(MP_Player* player, Nuv_Sound sound, uint8_t flags) {
    int32_t count = int32_t(player->effects.size());
    if (count == 0)
        return -1;
    if (sound->volume > 64)
        sound->volume = 64;
    int32_t taken = -1;
    for (int32_t looked = 0; looked < count && taken < 0; ++looked) {
        if (!player->effects[player->pool].playing)
            taken = player->pool;
        else
            player->pool = (player->pool + 1) % count;
    }
    if (taken < 0) {
        for (int32_t looked = 0; looked < count && taken < 0; ++looked) {
            if (player->effects[player->pool].critical == 0)
                taken = player->pool;
            else
                player->pool = (player->pool + 1) % count;
        }
        if (taken < 0)
            return -1;
        StopEffectVoice(player, size_t(taken));
    }
    MP_EffectVoice& voice = player->effects[taken];
    // A completion callback run above may have started the voice again: it
    // is stopped while it still records that sound, whose samples its own
    // callback may release.
    if (voice.playing)
        StopEffectVoice(player, size_t(taken));
    voice.critical = flags;
    voice.instance = sound;
    voice.done = nullptr;
    voice.doneData = nullptr;
    UBYTE number = EffectVoiceNumber(player, size_t(taken));
    // A sound without samples (none loaded, or released) is not started.
    if (sound->handle >= 0) {
        VC_VoicePlay(number, sound->handle, 0, sound->length, sound->loopstart, sound->loopend,
                     sound->flags);
        voice.playing = true;
        SetMixerVolume(number, ULONG(sound->volume) * 4, md_sndfxvolume);
        SetMixerPanning(number, sound->panning);
        VC_VoiceSetFrequency(number, sound->speed);
    }
    player->pool = (taken + 1) % count;
    return number;
}

// After mixing: voices whose sample ran out during it have stopped. They
// are all noted before any completion runs: a callback may start a sound on
// a voice the mixer has not seen yet, which reads as stopped too.
void CompleteEndedVoices(MP_Player* player) {
    for (size_t i = 0; i < player->effects.size(); ++i) {
        MP_EffectVoice& voice = player->effects[i];
        voice.ended = voice.playing && VC_VoiceStopped(EffectVoiceNumber(player, i));
    }
    for (size_t i = 0; i < player->effects.size(); ++i)
        if (player->effects[i].ended)
            CompleteEffectVoice(player, i);
}

// Copies samples into the mixer; false when the mixer cannot take them.
bool LoadSamples(MP_Player* player, const void* data, ULONG frames, ULONG rate, bool sixteenBits,
                 MP_Samples* samples) {
    *samples = MP_Samples();
    samples->frames = frames;
    samples->rate = rate;
    samples->sixteenBits = sixteenBits;
    if (frames == 0)
        return true;
    // libmikmod's raw loader makes a record of its own around the mixer's
    // copy; only the copy's handle is kept.
    ULONG bytes = frames * (sixteenBits ? 2 : 1);
    MikMod_errno = 0;
    SAMPLE* loaded = Sample_LoadRawMem(static_cast<const char*>(data), int(bytes), rate, 0,
                                       sixteenBits ? (SF_16BITS | SF_SIGNED) : 0);
    if (loaded != nullptr)
        samples->handle = loaded->handle;
    MikMod_free(loaded);
    if (samples->handle < 0) {
        NoteFailedLoad(player);
        return false;
    }
    return true;
}

// Keeps the first channel of every stereo frame, packed in order from the
// start of `to`, which may be `from` itself.
void KeepLeftChannel(uint8_t* to, const uint8_t* from, size_t frames, size_t bytesPerSample) {
    for (size_t frame = 0; frame < frames; ++frame)
        std::memmove(to + frame * bytesPerSample, from + frame * 2 * bytesPerSample,
                     bytesPerSample);
}

// Finds the chunk `id` from `at` on, skipping the others, and leaves `at`
// at its body; false when the image ends first. RIFF pads a chunk of odd
// length with one byte.
bool FindChunk(const uint8_t* bytes, size_t end, size_t& at, const char* id, uint32_t& length) {
    for (;;) {
        if (end - at < 8)
            return false;
        length = Nuv_ReadLE32(bytes + at + 4);
        bool found = std::memcmp(bytes + at, id, 4) == 0;
        at += 8;
        if (found)
            return true;
        uint64_t padded = uint64_t(length) + (length & 1);
        if (padded > end - at)
            return false;
        at += size_t(padded);
    }
}

// The wave format tags of PCM samples: plain, and extensible with the PCM
// sub-format, whose identifier is at byte 24 of its format chunk.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool IsPcm(const uint8_t* format, uint32_t formatLength) {
    uint16_t tag = Nuv_ReadLE16(format);
    if (tag == kFormatPcm)
        return true;
    return tag == kFormatExtensible && formatLength >= 40 &&
           std::memcmp(format + 24, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

} // namespace

MP_Player* MP_CreatePlayer(int32_t mask, int32_t effectVoices) {
    auto* player = new (std::nothrow) MP_Player;
    if (player == nullptr)
        return nullptr;
    player->loading = Nuv_LockCreate();
    if (player->loading == nullptr) {
        delete player;
        return nullptr;
    }
    Nuv_LockRelease(player->loading); // a new lock is held
    // libmikmod counts voices in a byte.
    int32_t effects = effectVoices < 0 ? 0 : effectVoices > 255 ? 255 : effectVoices;
    try {
        player->effects.resize(size_t(effects));
    } catch (const std::bad_alloc&) {
        delete player;
        return nullptr;
    }
    md_mixfreq = 44100;
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | DMODE_SOFT_SNDFX | DMODE_SURROUND;
    md_reverb = 6;
    md_pansep = 128;
    md_volume = 128;
    md_musicvolume = 128;
    md_sndfxvolume = 128;
    md_device = UWORD(PullDriverNumber());
    RegisterLoaders(mask);
    RegisterTick();
    if (MikMod_Init("") != 0) {
        std::printf("ACK! Couldn't init\n");
        delete player;
        return nullptr;
    }
    // Mixing before output is enabled would never return.
    if (MikMod_EnableOutput() != 0) {
        std::printf("ACK! Couldn't enable output!\n");
        MikMod_Exit();
        delete player;
        return nullptr;
    }
    if (MikMod_SetNumVoices(-1, effects) != 0) {
        // libmikmod has shut itself down.
        delete player;
        return nullptr;
    }
    tickingPlayer = player;
    return player;
}

void MP_DeletePlayer(MP_Player* player) {
    if (player == nullptr)
        return;
    MP_StopSong(player);
    MP_FreeReleased(player);
    for (Nuv_Sound sound : player->sounds)
        if (sound->handle >= 0)
            VC_SampleUnload(sound->handle);
    MikMod_DisableOutput();
    MikMod_Exit();
    tickingPlayer = nullptr;
    for (Nuv_Sound sound : player->sounds)
        std::free(sound);
    delete player;
}

int32_t MP_ReadBuffer(void* user, void* buffer, int32_t bytes) {
    if (bytes < 1)
        return bytes;
    auto* player = static_cast<MP_Player*>(user);
    auto* out = static_cast<SBYTE*>(buffer);
    int32_t filled = 0;
    while (filled < bytes) {
        ULONG wrote = VC_WriteBytes(out + filled, ULONG(bytes - filled));
        if (wrote == 0) {
            // The mixer writes whole frames only; a tail shorter than a
            // frame stays silent instead of being asked for for ever.
            std::memset(out + filled, 0, size_t(bytes - filled));
            break;
        }
        filled += int32_t(wrote);
    }
    // Until the mixer has run, a voice started since its last run reads as
    // stopped: only a read that mixed frames can have ended one.
    if (filled > 0)
        CompleteEndedVoices(player);
    return bytes;
}

bool MP_LoadSamplesMEM(MP_Player* player, void* image, int32_t length, MP_Samples* samples) {
    if (image == nullptr || length < 12)
        return false;
    auto* bytes = static_cast<uint8_t*>(image);
    const size_t end = size_t(length);
    // Every length read from the image is checked against what is left of
    // it before it is used.
    size_t at = 12;
    uint32_t formatLength;
    if (!FindChunk(bytes, end, at, "fmt ", formatLength))
        return false;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    if (formatLength < 16 || formatLength > end - at)
        return false;
    const uint8_t* format = bytes + at;
    int32_t channels = Nuv_ReadLE16(format + 2);
    uint32_t rate = Nuv_ReadLE32(format + 4);
    int32_t blockAlign = Nuv_ReadLE16(format + 12);
    int32_t bits = Nuv_ReadLE16(format + 14);
    // Only 8- and 16-bit PCM samples make a sound: anything else played as
    // such is loud noise.
    if (!IsPcm(format, formatLength) || (bits != 8 && bits != 16))
        return false;
    at += formatLength;
    if ((formatLength & 1) != 0 && at < end)
        ++at;
    uint32_t dataLength;
    if (!FindChunk(bytes, end, at, "data", dataLength))
        return false;
    // A data length beyond the image is cut to the samples that are there.
    size_t dataBytes = dataLength > end - at ? end - at : dataLength;
    uint8_t* data = bytes + at;
    if (channels > 2) {
        std::printf("ick, its %d channels\n", channels);
        return false;
    }
    if (channels == 0)
        return false;
    // The block alignment gives the sample width; it must be the one the
    // format states.
    int32_t bytesPerSample = blockAlign / channels;
    if (bytesPerSample != bits / 8)
        return false;
    size_t frames = dataBytes / (size_t(bytesPerSample) * size_t(channels));
    if (channels == 2)
        KeepLeftChannel(data, data, frames, size_t(bytesPerSample));
    return LoadSamples(player, data, ULONG(frames), rate, bytesPerSample == 2, samples);
}

Nuv_Sound MP_LoadSoundFile(MP_Player* player, const char* path) {
    std::vector<uint8_t> image;
    if (!ReadFileImage(path, image))
        return nullptr;
    return MP_LoadSoundMEM(player, image.data(), int32_t(image.size()));
}

bool MP_LoadSamplesBuffer(MP_Player* player, const void* data, int32_t size, int32_t rate,
                          int32_t bytesPerSample, int32_t channels, MP_Samples* samples) {
    if (channels == 2)
        std::printf("its stereo!\n");
    if (size < 0)
        return false;
    bool sixteenBits = bytesPerSample == 2;
    size_t sampleBytes = sixteenBits ? 2 : 1;
    if (channels != 2)
        return LoadSamples(player, data, ULONG(size_t(size) / sampleBytes), ULONG(rate),
                           sixteenBits, samples);
    // Interleaved stereo played as one channel is twice as long and at the
    // wrong pitch: the left channel plays, as from a stereo WAV image.
    size_t frames = size_t(size) / (2 * sampleBytes);
    std::vector<uint8_t> left;
    try {
        left.resize(frames * sampleBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    KeepLeftChannel(left.data(), static_cast<const uint8_t*>(data), frames, sampleBytes);
    return LoadSamples(player, left.data(), ULONG(frames), ULONG(rate), sixteenBits, samples);
}

Nuv_Sound MP_MakeSound(MP_Player* player, const MP_Samples& samples) {
    SAMPLE* sound = nullptr;
    bool reused = !player->spent.empty();
    if (reused) {
        sound = player->spent.back();
        player->spent.pop_back();
        std::memset(sound, 0, sizeof(SAMPLE));
    } else {
        sound = static_cast<SAMPLE*>(std::calloc(1, sizeof(SAMPLE)));
        bool kept = false;
        if (sound != nullptr) {
            try {
                player->sounds.push_back(sound);
                kept = true;
            } catch (const std::bad_alloc&) {
            }
        }
        if (!kept) {
            std::free(sound);
            if (samples.handle >= 0)
                VC_SampleUnload(samples.handle);
            return nullptr;
        }
    }
    sound->speed = samples.rate;
    sound->volume = 128;
    sound->panning = PAN_CENTER;
    sound->length = samples.frames;
    sound->flags = sound->inflags = samples.sixteenBits ? (SF_16BITS | SF_SIGNED) : 0;
    sound->handle = samples.handle;
    return sound;
}

// Both halves at once, for a game that calls the engine itself; the slots
// released since the last load come back first.
Nuv_Sound MP_LoadSoundMEM(MP_Player* player, void* image, int32_t length) {
    MP_FreeReleased(player);
    MP_Samples samples;
    return MP_LoadSamplesMEM(player, image, length, &samples) ? MP_MakeSound(player, samples)
                                                              : nullptr;
}

Nuv_Sound MP_LoadSoundBuffer(MP_Player* player, const void* data, int32_t size, int32_t rate,
                             int32_t bytesPerSample, int32_t channels) {
    MP_FreeReleased(player);
    MP_Samples samples;
    return MP_LoadSamplesBuffer(player, data, size, rate, bytesPerSample, channels, &samples)
               ? MP_MakeSound(player, samples)
               : nullptr;
}

void MP_FreeReleased(MP_Player* player) {
    uint32_t freed = player->freedCount.load(std::memory_order_relaxed);
    const uint32_t released = player->releasedCount.load(std::memory_order_acquire);
    for (; freed != released; ++freed)
        VC_SampleUnload(player->released[freed % kMP_SampleSlots]);
    player->freedCount.store(freed, std::memory_order_release);
}

int32_t MP_PlaySound(MP_Player* player, Nuv_Sound sound, float volume, float pan) {
    if (sound == nullptr) {
        std::printf("MP_PlaySound: no sound!\n");
        return -1;
    }
    volume = Clamp(volume, 0.0f, 1.0f);
    pan = Clamp(pan, -1.0f, 1.0f);
    int32_t voice = StartOnEffectVoice(player, sound, 0);
    if (voice < 0)
        return -1;
    SetMixerVolume(UBYTE(voice), ULONG(volume * 256), md_sndfxvolume);
    // Pan 1.0 gives 256, one past libmikmod's right-most 255: still fully right.
    SetMixerPanning(UBYTE(voice), int32_t((1 + pan) * 128));
    return voice;
}

int32_t MP_PlaySoundCB(MP_Player* player, Nuv_Sound sound, float volume, float pan,
                       MP_SoundDoneFunc callback, void* data) {
    int32_t voice = MP_PlaySound(player, sound, volume, pan);
    if (voice >= 0) {
        MP_EffectVoice& effect = player->effects[size_t(voice - player->musicVoices)];
        effect.done = callback;
        effect.doneData = data;
    }
    return voice;
}

void MP_StopSound(MP_Player* player, Nuv_Sound sound, int32_t voice) {
    if (voice < 0) {
        for (size_t i = 0; i < player->effects.size(); ++i)
            if (player->effects[i].instance == sound)
                StopEffectVoice(player, i);
        return;
    }
    int32_t index = voice - player->musicVoices;
    if (index >= 0 && index < int32_t(player->effects.size()) &&
        player->effects[size_t(index)].instance == sound)
        StopEffectVoice(player, size_t(index));
}

void MP_DeleteSound(MP_Player* player, Nuv_Sound sound) {
    if (sound != nullptr)
        MP_StopSound(player, sound, -1);
}

int32_t MP_PlaySongMEM(MP_Player* player, const void* image, int32_t length) {
    if (player == nullptr)
        return 0;
    MP_StopSong(player);
    // Before the load, so that the song may have the slots the cut-off
    // one-shots and the released sounds free.
    CutOffEffects(player);
    MP_FreeReleased(player);
    MODULE* song = nullptr;
    MikMod_errno = 0;
    // With every voice taken by effects a song would get none, which
    // libmikmod's player does not survive.
    if (image != nullptr && length > 0 && SongChannelLimit(player) > 0)
        song = Player_LoadMem(static_cast<const char*>(image), length, SongChannelLimit(player), 0);
    if (song == nullptr) {
        NoteFailedLoad(player);
        // A load can fail after libmikmod has set the voices up for the
        // song, and its counts are not readable: set them again, so that
        // the effect voices' numbers are known.
        MikMod_SetNumVoices(0, -1);
        player->musicVoices = 0;
        return 0;
    }
    // libmikmod keeps the song's voice count there once it is loaded.
    player->musicVoices = song->numvoices;
    Player_Start(song);
    player->song = song;
    player->songOver = false;
    return 1;
}

int32_t MP_PlaySong(MP_Player* player, const char* path) {
    std::vector<uint8_t> image;
    if (!ReadFileImage(path, image))
        return 0;
    return MP_PlaySongMEM(player, image.data(), int32_t(image.size()));
}

void MP_StopSong(MP_Player* player) {
    if (player->song == nullptr)
        return;
    player->song->forbid = 1;
    SilenceMusicVoices(player);
    Player_Free(player->song);
    player->song = nullptr;
    // Freeing the playing song turns libmikmod's output off when there are
    // no effect voices, and the mixer must go on being read.
    MikMod_EnableOutput();
}

int32_t MP_Playing(MP_Player* player) {
    return player->song != nullptr && player->song->sngpos < player->song->numpos ? 1 : 0;
}

void MP_SetSongVolume(MP_Player* player, float volume) {
    ULONG newVolume = ULONG(Clamp(volume, 0.0f, 1.0f) * 128);
    ULONG oldScale = ULONG(md_volume) * md_musicvolume;
    md_musicvolume = UBYTE(newVolume);
    // Each sounding music voice keeps its own volume under the new scale.
    for (int32_t voice = 0; voice < player->musicVoices; ++voice) {
        ULONG mixed = VC_VoiceGetVolume(UBYTE(voice));
        ULONG own = oldScale == 0 ? 0 : mixed * 16384 / oldScale;
        SetMixerVolume(UBYTE(voice), own, newVolume);
    }
}
