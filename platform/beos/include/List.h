#ifndef BEKITS_LIST_H
#define BEKITS_LIST_H

/* Support Kit: a growable array of untyped pointers it does not own. */

#include "SupportDefs.h"

class BEKITS_EXPORT BList {
  public:
    /* The array grows by blockSize entries at a time. */
    explicit BList(int32 blockSize = 20);
    virtual ~BList();
    BList(const BList&) = delete;
    BList& operator=(const BList&) = delete;

    /* False when the item could not be stored (index outside 0..count, or
       no memory); the list is then unchanged. */
    bool AddItem(void* item);
    bool AddItem(void* item, int32 index);
    bool RemoveItem(void* item);
    void* RemoveItem(int32 index);
    bool ReplaceItem(int32 index, void* item);
    void MakeEmpty();

    void* ItemAt(int32 index) const;
    void* FirstItem() const;
    void* LastItem() const;
    bool HasItem(void* item) const;
    int32 IndexOf(void* item) const;
    int32 CountItems() const;
    bool IsEmpty() const;

  private:
    void** items;
    int32 count;
    int32 blockSize;
};

#endif
