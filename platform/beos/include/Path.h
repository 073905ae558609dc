#ifndef BEKITS_PATH_H
#define BEKITS_PATH_H

/* Storage Kit: an absolute path, normalised. */

#include "StorageDefs.h"

class BEKITS_EXPORT BPath {
  public:
    BPath();
    explicit BPath(const char* path);
    virtual ~BPath();

    /* A relative path is taken from the current directory; "." and ".."
       components and repeated '/' are resolved. */
    status_t SetTo(const char* path);
    void Unset();
    status_t InitCheck() const;
    /* Null while the path is not set. */
    const char* Path() const;
    const char* Leaf() const;

  private:
    status_t status;
    char path[B_PATH_NAME_LENGTH];
};

#endif
