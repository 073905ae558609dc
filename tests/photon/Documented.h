#ifndef NUV_TESTS_PHOTON_DOCUMENTED_H
#define NUV_TESTS_PHOTON_DOCUMENTED_H

/* What the C program of Documented.c noted. */

#include <Pt.h>

#ifdef __cplusplus
extern "C" {
#endif

struct DocumentedSeen {
    long windowReason, windowFlag, windowRid, windowWidth, ownRid;
    long rawReason, collectorRid, clicks, buttons, keyCap, keyFlags;
};
extern struct DocumentedSeen documentedSeen;

/* A realized 40x30 window at (10, 10) with a window callback and a raw
   handler for keys and presses. On the Photon thread. */
PtWidget_t* DocumentedWindow(void);

#ifdef __cplusplus
}
#endif

#endif
