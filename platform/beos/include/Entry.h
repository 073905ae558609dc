#ifndef BEKITS_ENTRY_H
#define BEKITS_ENTRY_H

/* Storage Kit: references to file-system entries, and entries. */

#include "StorageDefs.h"

class BPath;

/* Names an entry, which need not exist, by its absolute path. */
struct entry_ref {
    entry_ref() { path[0] = '\0'; }
    char path[B_PATH_NAME_LENGTH];
};

class BEKITS_EXPORT BEntry {
  public:
    BEntry();
    /* traverse would follow a link; the layer has no links to follow. */
    explicit BEntry(const entry_ref* ref, bool traverse = false);
    explicit BEntry(const char* path, bool traverse = false);
    virtual ~BEntry();

    status_t SetTo(const entry_ref* ref, bool traverse = false);
    status_t SetTo(const char* path, bool traverse = false);
    /* B_OK when the entry's directory exists, whether or not the entry
       itself does. */
    status_t InitCheck() const;
    bool Exists() const;
    bool IsDirectory() const;
    status_t GetRef(entry_ref* ref) const;
    status_t GetPath(BPath* path) const;
    status_t GetName(char* name) const;

  private:
    status_t status;
    entry_ref ref;
};

#endif
