/* Moves and clicks a Wayland compositor's pointer as a mouse would: through a wlroots virtual
 * pointer, or through KWin's fake input where that is offered instead. The device stays for the
 * whole run: were it gone, the seat would have no pointer left.
 * Usage: WaylandPointer WIDTHxHEIGHT, the desktop's extent, then one step a line on descriptor 3
 * (standard input when there is none): "move X Y" glides there in two events, "jump X Y" goes at
 * once, "click X Y" jumps and presses the left button, "extent W H" gives a new extent. After
 * each step it prints "done N". */
#include "fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct org_kde_kwin_fake_input* fakeInput;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
        /* Absolute motion came with version 3. */
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

static uint32_t now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

/* One of the two devices; the other stays NULL. */
static struct zwlr_virtual_pointer_v1* pointer;

static void moveTo(unsigned x, unsigned y, unsigned w, unsigned h) {
    if (pointer != NULL) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, w, h);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else {
        /* KWin takes desktop coordinates as they are. */
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_int((int)x),
                                                        wl_fixed_from_int((int)y));
    }
}

static void button(uint32_t state) {
    if (pointer != NULL) {
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else {
        org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT, state);
    }
}

int main(int argc, char** argv) {
    unsigned width = 0;
    unsigned height = 0;
    if (argc != 2 || sscanf(argv[1], "%ux%u", &width, &height) != 2 || width == 0 || height == 0) {
        fprintf(stderr, "usage: %s WIDTHxHEIGHT, steps on descriptor 3\n", argv[0]);
        return 2;
    }
    FILE* steps = fdopen(3, "r");
    if (steps == NULL) {
        steps = stdin;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (manager != NULL) {
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
    } else if (fakeInput != NULL) {
        /* KWin drops fake input from a client that has not said who it is. */
        org_kde_kwin_fake_input_authenticate(fakeInput, "WaylandPointer", "desktop tests");
    } else {
        fprintf(stderr, "the compositor offers neither a virtual pointer nor fake input\n");
        return 1;
    }
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);
    char line[256];
    int done = 0;
    while (fgets(line, sizeof line, steps) != NULL) {
        char step[16];
        unsigned x = 0;
        unsigned y = 0;
        if (sscanf(line, "%15s %u %u", step, &x, &y) != 3) {
            fprintf(stderr, "cannot read the step: %s", line);
            continue;
        }
        if (strcmp(step, "extent") == 0) {
            /* The desktop grew or shrank with an output. */
            width = x;
            height = y;
        } else if (strcmp(step, "move") == 0) {
            moveTo(x, y > 3 ? y - 3 : y + 3, width, height);
            wl_display_roundtrip(display);
            moveTo(x, y, width, height);
        } else if (strcmp(step, "jump") == 0 || strcmp(step, "click") == 0) {
            moveTo(x, y, width, height);
        } else {
            fprintf(stderr, "unknown step %s\n", step);
            continue;
        }
        wl_display_roundtrip(display);
        if (strcmp(step, "click") == 0) {
            button(WL_POINTER_BUTTON_STATE_PRESSED);
            wl_display_roundtrip(display);
            button(WL_POINTER_BUTTON_STATE_RELEASED);
            wl_display_roundtrip(display);
        }
        printf("done %d\n", ++done);
        fflush(stdout);
    }
    if (pointer != NULL) {
        zwlr_virtual_pointer_v1_destroy(pointer);
    } else {
        org_kde_kwin_fake_input_destroy(fakeInput);
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
