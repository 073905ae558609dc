#ifndef BEKITS_VOLUMEROSTER_H
#define BEKITS_VOLUMEROSTER_H

/* Storage Kit: walks the mounted volumes, the boot volume first. */

#include "Volume.h"

class BEKITS_EXPORT BVolumeRoster {
  public:
    BVolumeRoster();
    virtual ~BVolumeRoster();

    /* The next volume, or B_BAD_VALUE when there is none left. */
    status_t GetNextVolume(BVolume* volume);
    void Rewind();
    status_t GetBootVolume(BVolume* volume);

  private:
    int32 next;
};

#endif
