// Interface Kit: the alert box, answered by a test's choice or on the
// terminal.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Alert.h"
#include "BeKitsControl.h"

namespace {

std::atomic<int32> forcedChoice{-1};
std::mutex recordMutex;
int32 alertCount = 0;
std::string lastText;
int32 lastButtons = 0;

char* Copy(const char* text) {
    return text != nullptr ? strdup(text) : nullptr;
}

// Asks on the controlling terminal; -1 when there is none or no valid
// answer comes.
int32 AskTerminal(alert_type type, const char* text, char* const labels[3], int32 buttons) {
    static const char* const kinds[] = {"alert", "info alert", "idea alert", "warning alert",
                                        "stop alert"};
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr)
        return -1;
    std::fprintf(tty, "\n[%s] %s\n", type >= 0 && type <= B_STOP_ALERT ? kinds[type] : "alert",
                 text);
    for (int32 i = 0; i < buttons; ++i)
        std::fprintf(tty, "  %d) %s\n", int(i), labels[i]);
    int32 choice = -1;
    while (choice < 0) {
        std::fprintf(tty, "button? ");
        std::fflush(tty);
        char line[32];
        if (std::fgets(line, sizeof line, tty) == nullptr)
            break;
        char* end;
        long answer = std::strtol(line, &end, 10);
        if (end != line && answer >= 0 && answer < buttons)
            choice = int32(answer);
    }
    std::fclose(tty);
    return choice;
}

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width, alert_type type)
    : title(Copy(title)), text(Copy(text)), labels{Copy(button0), Copy(button1), Copy(button2)},
      type(type) {}

BAlert::~BAlert() {
    std::free(title);
    std::free(text);
    for (char* label : labels)
        std::free(label);
}

// Buttons are the labels up to the first null one.
int32 BAlert::CountButtons() const {
    int32 count = 0;
    while (count < 3 && labels[count] != nullptr)
        ++count;
    return count;
}

int32 BAlert::Go() {
    int32 buttons = CountButtons();
    const char* shown = text != nullptr ? text : "";
    {
        std::lock_guard<std::mutex> hold(recordMutex);
        ++alertCount;
        lastText = shown;
        lastButtons = buttons;
    }
    int32 choice = forcedChoice.load();
    if (choice < 0 || choice >= buttons)
        choice = AskTerminal(type, shown, labels, buttons);
    if (choice < 0)
        choice = buttons > 0 ? buttons - 1 : 0;
    delete this;
    return choice;
}

void bekits_alert_choose(int32 button) {
    forcedChoice = button;
}

int32 bekits_alert_count() {
    std::lock_guard<std::mutex> hold(recordMutex);
    return alertCount;
}

void bekits_alert_last(char* text, size_t size, int32* buttons) {
    std::lock_guard<std::mutex> hold(recordMutex);
    if (size > 0)
        std::snprintf(text, size, "%s", lastText.c_str());
    if (buttons != nullptr)
        *buttons = lastButtons;
}
