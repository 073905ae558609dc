#ifndef BEKITS_ENTRY_H
#define BEKITS_ENTRY_H

/* Storage Kit: references to file-system entries, and entries. */

#include "StorageDefs.h"

class BPath;

/* Names an entry, which need not exist: the device and inode of its
   directory and its name. The layer keeps the entry's absolute path beside
   them and finds the entry by it; name points into that path. */
struct BEKITS_EXPORT entry_ref {
    entry_ref();
    entry_ref(const entry_ref& other);
    entry_ref& operator=(const entry_ref& other);
    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const;

    int32 device;    /* BeOS's dev_t, of one size whatever the host's */
    int64 directory; /* BeOS's ino_t */
    char* name;

  private:
    friend class BApplication;
    friend class BDirectory;
    friend class BEntry;
    /* Sets device, directory and name from path, once it is written. */
    void PathChanged();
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
