#ifndef BEKITS_DIRECTORY_H
#define BEKITS_DIRECTORY_H

/* Storage Kit: directories. */

#include "Entry.h"

class BEKITS_EXPORT BDirectory {
  public:
    BDirectory();
    explicit BDirectory(const char* path);
    virtual ~BDirectory();

    /* B_ENTRY_NOT_FOUND unless path names an existing directory. */
    status_t SetTo(const char* path);
    status_t InitCheck() const;
    /* The directory's own entry. */
    status_t GetEntry(BEntry* entry) const;

  private:
    status_t status;
    entry_ref ref;
};

#endif
