/* A Photon program in C, written from the library references alone: the
   documented headers, records, members, macros and constants. Its callbacks
   note what the records carried, for RecordsTest.cpp. */

#include <Pt.h>
#include <process.h>
#include <stddef.h>
#include <sys/neutrino.h>

#include "photon/Documented.h"

struct DocumentedSeen documentedSeen;

static int WindowCallback(PtWidget_t* widget, void* data, PtCallbackInfo_t* info) {
    const PhWindowEvent_t* we = (const PhWindowEvent_t*)info->cbdata;
    (void)data;
    documentedSeen.windowReason = (long)info->reason;
    documentedSeen.windowFlag = (long)we->event_f;
    documentedSeen.windowRid = (long)we->rid;
    documentedSeen.windowWidth = we->size.w;
    documentedSeen.ownRid = (long)PtWidgetRid(widget);
    return Pt_CONTINUE;
}

static int RawHandler(PtWidget_t* widget, void* data, PtCallbackInfo_t* info) {
    const PhEvent_t* event = info->event;
    (void)widget;
    (void)data;
    documentedSeen.rawReason = (long)info->reason;
    documentedSeen.collectorRid = (long)event->collector.rid;
    if (event->type == Ph_EV_BUT_PRESS) {
        const PhPointerEvent_t* ptr = (const PhPointerEvent_t*)PhGetData(info->event);
        documentedSeen.clicks = ptr->click_count;
        documentedSeen.buttons = ptr->buttons;
    }
    if (event->type == Ph_EV_KEY) {
        const PhKeyEvent_t* key = (const PhKeyEvent_t*)PhGetData(info->event);
        documentedSeen.keyCap = (long)key->key_cap;
        documentedSeen.keyFlags = (long)key->key_flags;
    }
    return Pt_CONTINUE;
}

PtWidget_t* DocumentedWindow(void) {
    PhDim_t dim = {40, 30};
    PhPoint_t pos = {10, 10};
    PtArg_t args[3];
    PtWidget_t* window;
    PtSetArg(&args[0], Pt_ARG_DIM, &dim, 0);
    PtSetArg(&args[1], Pt_ARG_POS, &pos, 0);
    PtSetArg(&args[2], Pt_ARG_WINDOW_TITLE, "documented", 0);
    window = PtCreateWidget(PtWindow, NULL, 3, args);
    if (window == NULL)
        return NULL;
    PtAddCallback(window, Pt_CB_WINDOW, WindowCallback, NULL);
    PtAddEventHandler(window, Ph_EV_KEY | Ph_EV_BUT_PRESS, RawHandler, NULL);
    PtRealizeWidget(window);
    return window;
}
