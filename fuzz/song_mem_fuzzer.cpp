// Songs from arbitrary module images: a refused image gives 0 and leaves
// nothing behind; an accepted one plays.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NuvLib/SoundEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX)
        return 0;
    MP_Player* player = MP_CreatePlayer(-1, 4);
    std::vector<uint8_t> image(data, data + size);
    if (MP_PlaySongMEM(player, image.data(), int32_t(image.size())) == 1) {
        std::vector<uint8_t> pcm(4096);
        for (int block = 0; block < 8; ++block)
            MP_ReadBuffer(player, pcm.data(), int32_t(pcm.size()));
    }
    MP_DeletePlayer(player);
    return 0;
}
