#ifndef BEKITS_ROSTER_H
#define BEKITS_ROSTER_H

/* Application Kit: what is known of a running application. */

#include "Entry.h"
#include "OS.h"

enum { B_MIME_TYPE_LENGTH = 256 };

/* Launch behaviour in app_info's flags. */
#define B_SINGLE_LAUNCH (0x0)
#define B_MULTIPLE_LAUNCH (0x1)
#define B_EXCLUSIVE_LAUNCH (0x2)
#define B_LAUNCH_MASK (0x3)
#define B_BACKGROUND_APP (0x4)
#define B_ARGV_ONLY (0x8)

struct app_info {
    thread_id thread;
    team_id team;  /* the process */
    port_id port;  /* -1: the layer has no ports */
    uint32 flags;  /* B_MULTIPLE_LAUNCH: a program may run any number of times */
    entry_ref ref; /* the program file */
    char signature[B_MIME_TYPE_LENGTH];
};

#endif
