#ifndef BEKITS_STREAMINGGAMESOUND_H
#define BEKITS_STREAMINGGAMESOUND_H

/* Game Kit: a sound whose buffers a hook fills as they are played. */

#include <new>

#include "GameSoundDefs.h"
#include "OS.h"

class BEKITS_EXPORT BGameSound {
  public:
    /* Game sounds come from the kit's own allocation. */
    static void* operator new(size_t size);
    /* Null when memory runs out. */
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* memory, size_t size);

    explicit BGameSound(BGameSoundDevice* device = nullptr);
    virtual ~BGameSound();

    status_t InitCheck() const;
    const gs_audio_format& Format() const;
    /* 0.0 .. 1.0; the duration of a fade is not kept: the gain changes at
       once. */
    status_t SetGain(float gain, bigtime_t duration = 0);
    float Gain() const;
    virtual status_t StartPlaying();
    virtual bool IsPlaying();
    virtual status_t StopPlaying();

  protected:
    void SetInitError(status_t error);
    gs_audio_format format;
    int32 gainBits; // the gain as float bits, read by the audio thread

  private:
    status_t initError;
};

class BEKITS_EXPORT BStreamingGameSound : public BGameSound {
  public:
    typedef void (*hook_func)(void* cookie, void* buffer, size_t byteCount,
                              BStreamingGameSound* sound);

    /* Only signed 16-bit little-endian sound of one or two channels is
       played; other formats fail InitCheck. */
    BStreamingGameSound(size_t bufferFrameCount, const gs_audio_format* format,
                        size_t bufferCount = 2, BGameSoundDevice* device = nullptr);
    virtual ~BStreamingGameSound();

    status_t SetStreamHook(hook_func hook, void* cookie);
    /* Calls the hook; buffers start as silence. */
    virtual void FillBuffer(void* buffer, size_t byteCount);

    /* Starts the audio thread, which fills one buffer of bufferFrameCount
       frames at a time and plays it, in real time. */
    status_t StartPlaying() override;
    bool IsPlaying() override;
    /* No hook call is running or follows once this returns. */
    status_t StopPlaying() override;

  private:
    struct Player;
    Player* player;
    size_t bufferFrames;
    size_t bufferCount;
    hook_func hook;
    void* cookie;
};

#endif
