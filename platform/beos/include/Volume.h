#ifndef BEKITS_VOLUME_H
#define BEKITS_VOLUME_H

/* Storage Kit: a mounted volume. */

#include "Directory.h"

class BEKITS_EXPORT BVolume {
  public:
    BVolume();
    virtual ~BVolume();

    status_t InitCheck() const;
    int32 Device() const;
    /* name has room for B_FILE_NAME_LENGTH bytes. */
    status_t GetName(char* name) const;
    status_t GetRootDirectory(BDirectory* directory) const;

  private:
    friend class BVolumeRoster;
    int32 device; // position in the layer's mount table, or -1
};

#endif
