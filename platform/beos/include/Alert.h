#ifndef BEKITS_ALERT_H
#define BEKITS_ALERT_H

/* Interface Kit: an alert box with up to three buttons. */

#include "SupportDefs.h"

enum button_width { B_WIDTH_AS_USUAL = 0, B_WIDTH_FROM_WIDEST = 1, B_WIDTH_FROM_LABEL = 2 };
enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT = 1,
    B_IDEA_ALERT = 2,
    B_WARNING_ALERT = 3,
    B_STOP_ALERT = 4
};

class BEKITS_EXPORT BAlert {
  public:
    /* A null label means no such button. */
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    virtual ~BAlert();

    /* Shows the box, waits for a button and returns its index; the alert
       is deleted before Go returns. */
    int32 Go();
    int32 CountButtons() const;

  private:
    char* title;
    char* text;
    char* labels[3];
    alert_type type; /* named on the terminal; the button width has no meaning there */
};

#endif
