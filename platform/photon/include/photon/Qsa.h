#ifndef NUV_PLATFORM_QSA_H
#define NUV_PLATFORM_QSA_H

/* The PCM playback calls of the QNX Sound Architecture in the stand-in
   layer, carried out on alsa-lib. The records have the members the QSA
   reference gives them; the numbers, which it does not give, are the
   layer's own.

   The functions are linked under a nuv_qsa_ prefix: some of their names
   are alsa-lib's too, and both live in one process. Do not include this
   header beside alsa-lib's. */

#include <stdint.h>
#include <sys/time.h>
#include <sys/types.h>

#include "photon/Photon.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NUV_QSA_CALL(name) __asm__("nuv_qsa_" #name) NUV_PHOTON_API

typedef struct snd_pcm snd_pcm_t;

/* Open modes. */
#define SND_PCM_OPEN_PLAYBACK 1
#define SND_PCM_OPEN_CAPTURE 2
/* Channels. */
#define SND_PCM_CHANNEL_PLAYBACK 0
#define SND_PCM_CHANNEL_CAPTURE 1
/* Transfer modes (stream mode is deprecated). */
#define SND_PCM_MODE_UNKNOWN 0
#define SND_PCM_MODE_BLOCK 1
#define SND_PCM_MODE_STREAM 2
/* Sample formats. */
#define SND_PCM_SFMT_U8 0
#define SND_PCM_SFMT_S8 1
#define SND_PCM_SFMT_U16_LE 2
#define SND_PCM_SFMT_U16_BE 3
#define SND_PCM_SFMT_S16_LE 4
#define SND_PCM_SFMT_S16_BE 5
/* Start modes. */
#define SND_PCM_START_DATA 1
#define SND_PCM_START_FULL 2
#define SND_PCM_START_GO 3
/* Stop modes. */
#define SND_PCM_STOP_STOP 1
#define SND_PCM_STOP_ERASE 2
#define SND_PCM_STOP_ROLLOVER 3
/* The value snd_plugin_set_disable takes to keep the conversion plugins
   off. */
#define SND_PLUGIN_DISABLE_CONVERSION 2

/* Why snd_pcm_plugin_params refused the parameters (why_failed). */
#define SND_PCM_PARAMS_BAD_MODE 1
#define SND_PCM_PARAMS_BAD_START 2
#define SND_PCM_PARAMS_BAD_STOP 3
#define SND_PCM_PARAMS_BAD_FORMAT 4
#define SND_PCM_PARAMS_BAD_RATE 5
#define SND_PCM_PARAMS_BAD_VOICES 6
#define SND_PCM_PARAMS_NO_CHANNEL 10

/* Channel states. */
#define SND_PCM_STATUS_NOTREADY 0
#define SND_PCM_STATUS_READY 1 /* stopped: prepare it again */
#define SND_PCM_STATUS_PREPARED 2
#define SND_PCM_STATUS_RUNNING 3
#define SND_PCM_STATUS_UNDERRUN 4 /* starved: prepare it again */
#define SND_PCM_STATUS_OVERRUN 5
#define SND_PCM_STATUS_PAUSED 10
#define SND_PCM_STATUS_ERROR 10000

/* Channel information flags. */
#define SND_PCM_CHNINFO_BLOCK 0x1
#define SND_PCM_CHNINFO_INTERLEAVE 0x2
/* Format bits of snd_pcm_channel_info_t.formats: 1 << SND_PCM_SFMT_*. */
#define SND_PCM_FMT_S16_LE (1 << SND_PCM_SFMT_S16_LE)
/* Rate bits of snd_pcm_channel_info_t.rates. */
#define SND_PCM_RATE_44100 0x100

/* Records whose members the references describe as not implemented or for
   mixers; the layer leaves them zero. */
typedef union snd_pcm_sync {
    uint8_t id[16];
    uint16_t id16[8];
    uint32_t id32[4];
} snd_pcm_sync_t;
typedef struct snd_pcm_digital {
    uint8_t dig_status[24];
    uint8_t dig_subcode[147];
    uint8_t dig_valid : 1;
    uint8_t dig_subframe[4];
    uint8_t reserved[128];
} snd_pcm_digital_t;
typedef struct snd_mixer_eid {
    int32_t type;
    char name[32];
    int32_t index;
    uint8_t reserved[120];
} snd_mixer_eid_t;
typedef struct snd_mixer_gid {
    int32_t type;
    char name[32];
    int32_t index;
    uint8_t reserved[124];
} snd_mixer_gid_t;

typedef struct snd_pcm_channel_info {
    int32_t subdevice;
    int8_t subname[36];
    int32_t channel; /* set by the caller */
    int32_t zero1;
    int32_t zero2[4];
    uint32_t flags;   /* SND_PCM_CHNINFO_* */
    uint32_t formats; /* SND_PCM_FMT_* */
    uint32_t rates;   /* SND_PCM_RATE_* */
    int32_t min_rate;
    int32_t max_rate;
    int32_t min_voices;
    int32_t max_voices;
    int32_t max_buffer_size;
    int32_t min_fragment_size;
    int32_t max_fragment_size;
    int32_t fragment_align;
    int32_t fifo_size;
    int32_t transfer_block_size;
    uint8_t zero3[4];
    snd_pcm_digital_t dig_mask;
    uint32_t zero4;
    int32_t mixer_device;
    snd_mixer_eid_t mixer_eid;
    snd_mixer_gid_t mixer_gid;
    uint8_t reserved[128];
} snd_pcm_channel_info_t;

typedef struct snd_pcm_format {
    int32_t interleave : 1; /* voices interleaved frame by frame */
    int32_t format;         /* SND_PCM_SFMT_* */
    int32_t rate;           /* frames a second */
    int32_t voices;
    int32_t special;
    uint8_t reserved[124];
} snd_pcm_format_t;

typedef struct snd_pcm_channel_params {
    int32_t channel;
    int32_t mode;
    snd_pcm_sync_t sync;
    snd_pcm_format_t format;
    snd_pcm_digital_t digital;
    int32_t start_mode;
    int32_t stop_mode;
    int32_t time : 1, ust_time : 1;
    uint32_t why_failed;
    union {
        struct {
            int32_t queue_size;
            int32_t fill;
            int32_t max_fill;
            uint8_t reserved[124];
        } stream;
        struct {
            int32_t frag_size; /* bytes */
            int32_t frags_min; /* free fragments that wake a blocked writer */
            int32_t frags_max; /* filled fragments the device holds at most */
            uint8_t reserved[124];
        } block;
        uint8_t reserved[128];
    } buf;
    char sw_mixer_subchn_name[32];
    uint8_t reserved[96];
} snd_pcm_channel_params_t;

typedef struct snd_pcm_channel_setup {
    int32_t channel; /* set by the caller */
    int32_t mode;
    snd_pcm_format_t format;
    snd_pcm_digital_t digital;
    union {
        struct {
            int32_t queue_size;
            uint8_t reserved[124];
        } stream;
        struct {
            int32_t frag_size;
            int32_t frags;
            int32_t frags_min;
            int32_t frags_max;
            uint8_t reserved[124];
        } block;
        uint8_t reserved[128];
    } buf;
    int16_t msbits_per_sample;
    int16_t pad1;
    int32_t mixer_device;
    snd_mixer_eid_t* mixer_eid;
    snd_mixer_gid_t* mixer_gid;
    uint8_t mmap_valid : 1;
    uint8_t mmap_active : 1;
    int32_t mixer_card;
    uint8_t reserved[104];
} snd_pcm_channel_setup_t;

typedef struct snd_pcm_channel_status {
    int32_t channel; /* set by the caller */
    int32_t mode;
    int32_t status;  /* SND_PCM_STATUS_* */
    uint32_t scount; /* bytes played since the channel was last prepared */
    struct timeval stime;
    uint64_t ust_stime;
    int32_t frag;
    int32_t count; /* bytes queued */
    int32_t free;  /* bytes the queue still takes */
    int32_t underrun;
    int32_t overrun;
    int32_t overrange;
    uint32_t subbuffered;
    uint8_t reserved[124];
} snd_pcm_channel_status_t;

/* All return 0 or more on success and a negative error code on failure,
   which snd_strerror prints. */

/* Opens the user's preferred playback device (alsa-lib's "default") and
   reports its card and device numbers. */
int snd_pcm_open_preferred(snd_pcm_t** handle, int* card, int* device, int mode)
    NUV_QSA_CALL(snd_pcm_open_preferred);
int snd_pcm_plugin_info(snd_pcm_t* handle, snd_pcm_channel_info_t* info)
    NUV_QSA_CALL(snd_pcm_plugin_info);
int snd_plugin_set_disable(snd_pcm_t* handle, unsigned int plugins)
    NUV_QSA_CALL(snd_plugin_set_disable);
/* Accepts only what snd_pcm_plugin_info reports: playback in block mode,
   interleaved signed 16-bit little-endian at 44100 Hz in 1 or 2 voices,
   start when full and stop at an underrun; anything else fails with
   -EINVAL and why_failed set. */
int snd_pcm_plugin_params(snd_pcm_t* handle, snd_pcm_channel_params_t* params)
    NUV_QSA_CALL(snd_pcm_plugin_params);
int snd_pcm_plugin_prepare(snd_pcm_t* handle, int channel) NUV_QSA_CALL(snd_pcm_plugin_prepare);
int snd_pcm_plugin_setup(snd_pcm_t* handle, snd_pcm_channel_setup_t* setup)
    NUV_QSA_CALL(snd_pcm_plugin_setup);
int snd_pcm_plugin_status(snd_pcm_t* handle, snd_pcm_channel_status_t* status)
    NUV_QSA_CALL(snd_pcm_plugin_status);
/* Returns the bytes written, blocking while the queue is full. A write
   the device runs dry in (an underrun) is short, with errno set, and the
   channel's status shows SND_PCM_STATUS_UNDERRUN; a write to a channel that
   is neither prepared nor running returns -EIO, one that is not a whole
   number of frames -EINVAL, another failure a negative error code. */
ssize_t snd_pcm_plugin_write(snd_pcm_t* handle, const void* buffer, size_t size)
    NUV_QSA_CALL(snd_pcm_plugin_write);
/* Plays what is queued, then stops the channel. */
int snd_pcm_plugin_flush(snd_pcm_t* handle, int channel) NUV_QSA_CALL(snd_pcm_plugin_flush);
int snd_pcm_close(snd_pcm_t* handle) NUV_QSA_CALL(snd_pcm_close);
const char* snd_strerror(int error) NUV_QSA_CALL(snd_strerror);

#undef NUV_QSA_CALL

#ifdef __cplusplus
}
#endif

#endif
