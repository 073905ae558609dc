#ifndef NUV_PLATFORM_QSA_H
#define NUV_PLATFORM_QSA_H

/* The PCM playback calls of the QNX Sound Architecture in the stand-in
   layer, carried out on alsa-lib. Records and numbers are the layer's own.

   The functions are linked under a nuv_qsa_ prefix: some of their names
   are alsa-lib's too, and both live in one process. Do not include this
   header beside alsa-lib's. */

#include <stdint.h>
#include <sys/types.h>

#include "photon/Photon.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NUV_QSA_CALL(name) __asm__("nuv_qsa_" #name) NUV_PHOTON_API

typedef struct snd_pcm snd_pcm_t;

/* Open modes. */
#define SND_PCM_OPEN_PLAYBACK 1
/* Channels. */
#define SND_PCM_CHANNEL_PLAYBACK 0
/* Transfer modes. */
#define SND_PCM_MODE_BLOCK 1
/* Sample formats. */
#define SND_PCM_SFMT_S16_LE 4
/* Start modes: when the queue is full. */
#define SND_PCM_START_FULL 2
/* Stop modes: at an underrun. */
#define SND_PCM_STOP_STOP 1
/* The value snd_plugin_set_disable takes to keep the conversion plugins
   off. */
#define SND_PLUGIN_DISABLE_CONVERSION 2

/* Channel states. */
#define SND_PCM_STATUS_NOTREADY 0
#define SND_PCM_STATUS_READY 1 /* stopped: prepare it again */
#define SND_PCM_STATUS_PREPARED 2
#define SND_PCM_STATUS_RUNNING 3
#define SND_PCM_STATUS_UNDERRUN 4 /* starved: prepare it again */
#define SND_PCM_STATUS_ERROR 10000

typedef struct snd_pcm_channel_info {
    int32_t channel;
    int32_t card;
    int32_t device;
    int32_t max_rate;
    int32_t max_voices;
} snd_pcm_channel_info_t;

typedef struct snd_pcm_channel_params {
    int32_t channel;
    int32_t mode;
    int32_t interleaved; /* nonzero: voices interleaved frame by frame */
    int32_t sample_format;
    int32_t rate;
    int32_t voices;
    int32_t start_mode;
    int32_t stop_mode;
    int32_t fragment_size; /* bytes */
    int32_t fragments_min; /* free fragments that wake a blocked writer */
    int32_t fragments_max; /* filled fragments the device holds at most */
} snd_pcm_channel_params_t;

typedef struct snd_pcm_channel_setup {
    int32_t channel;
    int32_t fragment_size;
    int32_t fragments;
} snd_pcm_channel_setup_t;

typedef struct snd_pcm_channel_status {
    int32_t channel;
    int32_t status;           /* SND_PCM_STATUS_* */
    uint32_t bytes_processed; /* since playback started */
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
/* Accepts only block mode, interleaved signed 16-bit little-endian, start
   when full and stop at an underrun. */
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
   is neither prepared nor running returns -EIO, another failure a negative
   error code. */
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
