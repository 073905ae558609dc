// MP_LoadSoundMEM on arbitrary images: it must never read past the length
// it is given, and a sound it accepts must play.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NuvLib/SoundEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX)
        return 0;
    // A player per input: sounds live as long as their player.
    MP_Player* player = MP_CreatePlayer(-1, 4);
    // A copy of exactly the input's size: stereo images are changed in place.
    std::vector<uint8_t> image(data, data + size);
    Nuv_Sound sound = MP_LoadSoundMEM(player, image.data(), int32_t(image.size()));
    if (sound != nullptr) {
        std::vector<uint8_t> pcm(4096);
        MP_PlaySound(player, sound, 1.0f, 0.0f);
        MP_PlaySoundCB(
            player, sound, 0.5f, -0.5f, [](void*) {}, nullptr);
        MP_ReadBuffer(player, pcm.data(), int32_t(pcm.size()));
        MP_DeleteSound(player, sound);
    }
    MP_DeletePlayer(player);
    return 0;
}
