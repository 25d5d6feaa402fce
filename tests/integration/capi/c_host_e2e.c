/* A host written in plain C that links only librevovu. It runs the steps given as arguments
 * one after the other and prints one JSON object a line: a "step" object for every call it
 * makes and an "event" object for every callback the library makes, so a test can read what
 * happened in order.
 *
 * Steps (arguments in the same position):
 *   register | unregister                     all callbacks and the progress hook, or none
 *   init | exit                               PVSyncInit, PVSyncExit
 *   send SERVICE WORKSTATION DEST OPTIONS WHEN ID TEXT
 *        WHEN: now, past, invalid, huge, nan, +SECONDS; TEXT "@repeat:N:C" is N times
 *        the character C
 *   isend SERVICE DEST OPTIONS ID TEXT        PVIMessageSend, sent now
 *   send-null-destination | send-null-texts   PVMessageSend with null pointers
 *   wait KIND COUNT MS                        until COUNT events of KIND arrived (sent,
 *                                             received, info, queued, deleted, progress)
 *   delete ID WORKSTATION | idelete ID        PVMessageDelete, PVIMessageDelete
 *   keep 0|1                                  what the received callback answers
 *   reenter 0|1                               with 1 the callbacks call the library: the
 *                                             progress callback PVIDeviceGetPorts and a
 *                                             port's character set, the received one
 *                                             PVXInboxPollNow, PVSpoolerTransmitNow and a
 *                                             port's character set
 *   poll                                      PVXInboxPollNow
 *   spooler-start BITS | spooler-stop BITS | spooler-status TYPE
 *   ports                                     PVIDeviceGetPorts
 *   pb-read PORT INDEX NUMBERSIZE TEXTSIZE    PVIPBReadEntry with buffers of those sizes (at
 *                                             most 64)
 *   services | props NAME                     PVServiceGetNames, PVServiceGetProps
 *   nulls                                     the calls that take null pointers
 *   small-buffers                             texts copied out into a buffer of 1 byte
 *   register-some                             the queued callback, then info and received
 *   sleep MS
 *   dispatched MS                             the window messages of this thread dispatched
 *                                             in MS milliseconds
 *   tray SHOW                                 PVXTrayIcon without a quit action
 *   touch PATH                                makes the file, so a test knows the host got here
 *   lifecycle-threads ROUNDS                  two threads start and stop at the same time
 *   bytes                                     from here on texts are printed byte by byte,
 *                                             each from 0x80 on as \u00XX (for a host whose
 *                                             code page is not UTF-8)
 */
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "revovu/revovu.h"

enum {
    KIND_SENT,
    KIND_RECEIVED,
    KIND_INFO,
    KIND_QUEUED,
    KIND_DELETED,
    KIND_PROGRESS,
    KIND_REPORT,
    KINDS
};
static const char* const kind_names[KINDS] = {"sent",    "received", "info",  "queued",
                                              "deleted", "progress", "report"};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int counts[KINDS];
static int received_answer = 0;
static int reenter = 0;
static int bytes_escaped = 0;

/* A JSON string of the text; bytes from 0x80 on pass unchanged (the library gives UTF-8)
 * unless the "bytes" step asked for them escaped. */
static void print_string(const char* text) {
    putchar('"');
    for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            printf("\\%c", *p);
        } else if (*p < 0x20 || (bytes_escaped && *p >= 0x80)) {
            printf("\\u%04x", *p);
        } else {
            putchar(*p);
        }
    }
    putchar('"');
}

/* Prints one object from a format of fields: 'i' a number, 's' a text, 'd' a double; each
 * field name comes before its value in the arguments. */
static void print_object(const char* tag, const char* name, const char* fields, ...) {
    va_list args;
    va_start(args, fields);
    pthread_mutex_lock(&lock);
    printf("{\"%s\":\"%s\"", tag, name);
    for (const char* f = fields; *f; ++f) {
        printf(",\"%s\":", va_arg(args, const char*));
        if (*f == 'i') {
            printf("%d", va_arg(args, int));
        } else if (*f == 'd') {
            printf("%.9f", va_arg(args, double));
        } else {
            print_string(va_arg(args, const char*));
        }
    }
    printf("}\n");
    fflush(stdout);
    pthread_mutex_unlock(&lock);
    va_end(args);
}

static void count_event(int kind) {
    pthread_mutex_lock(&lock);
    counts[kind]++;
    pthread_mutex_unlock(&lock);
}

static int32_t on_info(int32_t status, const char* info, const char* workstation) {
    print_object("event", "info", "iss", "status", status, "text", info, "ws", workstation);
    count_event(KIND_INFO);
    return 0;
}

static int32_t on_sent(int32_t id, int32_t type, const char* workstation, int32_t status,
                       int32_t result, int32_t parts, int32_t resends, int32_t duration,
                       PVDATE time, const char* info) {
    print_object("event", "sent", "iisiiiiids", "id", id, "type", type, "ws", workstation, "status",
                 status, "result", result, "parts", parts, "resends", resends, "duration", duration,
                 "time", time, "info", info);
    count_event(KIND_SENT);
    return 0;
}

static int reentering(void) {
    int on;
    pthread_mutex_lock(&lock);
    on = reenter;
    pthread_mutex_unlock(&lock);
    return on;
}

/* The first configured port's name, the text before the first "|". */
static int32_t first_port(char* name, int32_t capacity) {
    int32_t size = capacity, count = 0;
    const int32_t rc = PVIDeviceGetPorts(name, &size, &count);
    char* end = rc == REVOVU_OK ? strchr(name, '|') : NULL;
    if (end) {
        *end = '\0';
    }
    return rc;
}

/* What a received or report callback may do with the library: ask for polls and use a port. */
static void reenter_from(const char* from) {
    int32_t deleted = -7, spoolers = REVOVU_SPOOLER_INBOX, size = 64;
    char port[256] = "", charset[64] = "";
    const int32_t poll = PVXInboxPollNow(&deleted);
    const int32_t transmit = PVSpoolerTransmitNow(&spoolers);
    const int32_t ports = first_port(port, sizeof port);
    const int32_t charsetRc = PVIDeviceGetCurrentCharSet(port, charset, &size);
    print_object("event", "reentry", "siiiiisi", "from", from, "poll", poll, "deleted",
                 deleted, "transmit", transmit, "spoolers", spoolers, "ports", ports, "charset",
                 charset, "charset_rc", charsetRc);
}

static int32_t on_received(int32_t type, const char* originator, const char* recipient,
                           PVDATE stamp, const char* text, const char* info) {
    int answer;
    pthread_mutex_lock(&lock);
    answer = received_answer;
    pthread_mutex_unlock(&lock);
    if (reentering()) {
        reenter_from("received");
    }
    print_object("event", "received", "issdssi", "type", type, "from", originator, "to", recipient,
                 "time", stamp, "text", text, "info", info, "answer", answer);
    count_event(KIND_RECEIVED);
    return answer;
}

static int32_t on_queued(int32_t type, const char* record, const char* workstation, int32_t id) {
    print_object("event", "queued", "issi", "type", type, "record", record, "ws", workstation, "id",
                 id);
    count_event(KIND_QUEUED);
    return 0;
}

static int32_t on_deleted(int32_t type, const char* workstation, int32_t id) {
    print_object("event", "deleted", "isi", "type", type, "ws", workstation, "id", id);
    count_event(KIND_DELETED);
    return 0;
}

static void on_progress(int32_t id, int32_t part, int32_t parts, int32_t sent) {
    if (reentering()) {
        char names[256] = "", port[256] = "", charset[64] = "";
        int32_t size = sizeof names, count = -7, charsetSize = sizeof charset;
        const int32_t rc = PVIDeviceGetPorts(names, &size, &count);
        first_port(port, sizeof port);
        const int32_t charsetRc = PVIDeviceGetCurrentCharSet(port, charset, &charsetSize);
        print_object("event", "reentry", "sisisi", "from", "progress", "ports", rc, "names", names,
                     "count", count, "charset", charset, "charset_rc", charsetRc);
    }
    print_object("event", "progress", "iiii", "id", id, "part", part, "parts", parts, "sent", sent);
    count_event(KIND_PROGRESS);
}

static int32_t on_report(int32_t id, int32_t part, int32_t status, const char* text,
                         PVDATE discharged, const char* recipient) {
    if (reentering()) {
        reenter_from("report");
    }
    print_object("event", "report", "iiisds", "id", id, "part", part, "status", status, "text",
                 text, "time", discharged, "to", recipient);
    count_event(KIND_REPORT);
    return 0;
}

static int kind_of(const char* name) {
    for (int k = 0; k < KINDS; ++k) {
        if (strcmp(kind_names[k], name) == 0) {
            return k;
        }
    }
    return -1;
}

static double now_seconds(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Waits dispatching this thread's messages, as a host without a message loop must. */
static int wait_for(int kind, int count, int ms) {
    const double deadline = now_seconds() + ms / 1000.0;
    for (;;) {
        pthread_mutex_lock(&lock);
        const int seen = counts[kind];
        pthread_mutex_unlock(&lock);
        if (seen >= count) {
            return 1;
        }
        if (now_seconds() > deadline) {
            return 0;
        }
        PVXProcessMessages(20);
    }
}

/* The local time now, moved by the seconds given, as an OLE date (days since 30 December
 * 1899; 25569 is 1 January 1970). */
static PVDATE ole_now(long offsetSeconds) {
    const time_t at = time(NULL) + offsetSeconds;
    struct tm local;
    localtime_r(&at, &local);
    return (double)(at + local.tm_gmtoff) / 86400.0 + 25569.0;
}

static PVDATE send_time(const char* when) {
    if (strcmp(when, "past") == 0) {
        return ole_now(-86400 * 3);
    }
    if (strcmp(when, "invalid") == 0) {
        return -1e9; /* far outside any calendar */
    }
    if (strcmp(when, "huge") == 0) {
        return 1e300;
    }
    if (strcmp(when, "nan") == 0) {
        return 0.0 / 0.0;
    }
    if (when[0] == '+') {
        return ole_now(atol(when + 1));
    }
    return ole_now(0);
}

/* "@repeat:N:C" is N times the character C; any other text is itself. The caller frees. */
static char* text_of(const char* given) {
    if (strncmp(given, "@repeat:", 8) == 0) {
        char* end = NULL;
        const long n = strtol(given + 8, &end, 10);
        const char c = (end && *end == ':' && end[1]) ? end[1] : 'x';
        char* text = malloc((size_t)n + 1);
        memset(text, c, (size_t)n);
        text[n] = '\0';
        return text;
    }
    return strdup(given);
}

static void do_register(int on) {
    int32_t registered = -1;
    int32_t rc = PVRegisterCallbacks(on ? on_info : NULL, on ? on_sent : NULL,
                                     on ? on_received : NULL, &registered);
    rc |= PVRegisterCallbackMsgSending(on ? on_queued : NULL, &registered);
    rc |= PVRegisterCallbackMsgDeleted(on ? on_deleted : NULL, &registered);
    rc |= PVXRegisterProgressCallback(on ? on_progress : NULL);
    rc |= PVXRegisterReportCallback(on ? on_report : NULL);
    print_object("step", on ? "register" : "unregister", "ii", "rc", rc, "bits", registered);
}

static void do_send(char** a) {
    int32_t id = atoi(a[5]);
    char* text = text_of(a[6]);
    const int32_t rc = PVMessageSend(&id, a[0], a[1], a[2], "", send_time(a[4]), atoi(a[3]), text);
    free(text);
    print_object("step", "send", "ii", "rc", rc, "id", id);
}

static void do_isend(char** a) {
    int32_t id = atoi(a[3]);
    char* text = text_of(a[4]);
    const int32_t rc = PVIMessageSend(&id, a[0], a[1], "", ole_now(0), atoi(a[2]), text);
    free(text);
    print_object("step", "isend", "ii", "rc", rc, "id", id);
}

static void do_null_sends(void) {
    int32_t id = 0;
    const int32_t missing = PVMessageSend(&id, "", "", NULL, NULL, 0.0, 0, "x");
    print_object("step", "send-null-destination", "ii", "rc", missing, "id", id);
    id = 0;
    const int32_t nulls = PVMessageSend(&id, NULL, NULL, "+4917012345", NULL, 0.0, 0, NULL);
    print_object("step", "send-null-texts", "ii", "rc", nulls, "id", id);
}

static void do_spooler(const char* which, int32_t bits) {
    int32_t spoolers = bits;
    int32_t rc =
        strcmp(which, "spooler-start") == 0 ? PVSpoolerStart(&spoolers) : PVSpoolerStop(&spoolers);
    print_object("step", which, "ii", "rc", rc, "spoolers", spoolers);
}

static void do_spooler_status(int32_t type) {
    int32_t status = -7, messageType = -7, count = -7;
    const int32_t rc = PVSpoolerGetStatus(type, &status, &messageType, &count);
    print_object("step", "spooler-status", "iiii", "rc", rc, "status", status, "type", messageType,
                 "count", count);
}

static void do_ports(void) {
    char buffer[10240] = ""; /* as long as a "Ports" list may grow */
    int32_t size = sizeof buffer, count = -7;
    const int32_t rc = PVIDeviceGetPorts(buffer, &size, &count);
    print_object("step", "ports", "isi", "rc", rc, "names", buffer, "count", count);
}

static void do_services(void) {
    char buffer[1024] = "";
    int32_t size = sizeof buffer, count = -7;
    const int32_t rc = PVServiceGetNames(buffer, &size, &count);
    print_object("step", "services", "isi", "rc", rc, "names", buffer, "count", count);
}

static void do_props(const char* name) {
    char buffer[1024] = "";
    int32_t size = sizeof buffer, type = -7;
    const int32_t rc = PVServiceGetProps(name, &type, buffer, &size);
    print_object("step", "props", "iisi", "rc", rc, "type", type, "text", buffer, "size", size);
}

/* A buffer the library did not write still holds the '#' it was filled with. */
static void do_pb_read(const char* port, int32_t index, int32_t numberSize, int32_t textSize) {
    char number[65], text[65];
    memset(number, '#', sizeof number);
    memset(text, '#', sizeof text);
    number[64] = text[64] = '\0';
    numberSize = numberSize > 64 ? 64 : numberSize;
    textSize = textSize > 64 ? 64 : textSize;
    const int32_t rc = PVIPBReadEntry(port, index, number, text, &numberSize, &textSize);
    print_object("step", "pb-read", "issii", "rc", rc, "number", number, "text", text,
                 "number_size", numberSize, "text_size", textSize);
}

/* Every null pointer the interface allows, and the missing ones it reports. */
static void do_nulls(void) {
    int32_t registered = 0, size = 64, value = 0;
    char buffer[64];
    print_object("step", "nulls", "iiiiiiiiii", "register_none",
                 PVRegisterCallbacks(NULL, NULL, NULL, &registered), "registered", registered,
                 "delete_no_count", PVMessageDelete(-1, NULL, NULL), "poll_no_count",
                 PVXInboxPollNow(NULL), "status_no_out", PVSpoolerGetStatus(2, NULL, NULL, NULL),
                 "start_no_bits", PVSpoolerStart(NULL), "names_no_count",
                 PVServiceGetNames(buffer, &size, NULL), "names_no_buffer",
                 PVServiceGetNames(NULL, &size, NULL), "props_no_name",
                 PVServiceGetProps(NULL, &value, buffer, &size), "component_names_no_count",
                 PVComponentGetNames(buffer, &size, NULL));
}

/* The copy rule: a buffer too small stays untouched and the size needed comes back. */
static void do_small_buffers(void) {
    char buffer[1] = {'#'};
    int32_t names = 1, ports = 1, props = 1, type = 0, count = -7;
    const int32_t namesRc = PVServiceGetNames(buffer, &names, &count);
    const int32_t portsRc = PVIDeviceGetPorts(buffer, &ports, &count);
    const int32_t propsRc = PVServiceGetProps("Sms", &type, buffer, &props);
    print_object("step", "small-buffers", "iiiiiisi", "names_rc", namesRc, "names_size", names,
                 "ports_rc", portsRc, "ports_size", ports, "props_rc", propsRc, "props_size", props,
                 "untouched", buffer[0] == '#' ? "yes" : "no", "info_string",
                 PVLibraryGetInfoString(0, 0, 0, 0));
}

static void do_register_some(void) {
    int32_t queued = 0, registered = 0;
    PVRegisterCallbackMsgSending(on_queued, &queued);
    PVRegisterCallbacks(on_info, NULL, on_received, &registered);
    print_object("step", "register-some", "ii", "queued_bits", queued, "bits", registered);
}

static void* lifecycle_thread(void* rounds) {
    long failures = 0;
    for (long i = 0; i < (long)(intptr_t)rounds; ++i) {
        failures += PVSyncInit(0) != REVOVU_OK;
        int32_t id = 0;
        /* Either queued or refused as not initialised: never anything else. */
        const int32_t rc = PVMessageSend(&id, "", "", "+4917012345", "", 0.0, 0, "x");
        failures += rc != REVOVU_OK && rc != REVOVU_NOT_INITIALISED;
        failures += PVSyncExit(0) != REVOVU_OK;
    }
    return (void*)(intptr_t)failures;
}

static void do_lifecycle_threads(int rounds) {
    pthread_t threads[2];
    void* failures[2];
    for (int t = 0; t < 2; ++t) {
        pthread_create(&threads[t], NULL, lifecycle_thread, (void*)(intptr_t)rounds);
    }
    for (int t = 0; t < 2; ++t) {
        pthread_join(threads[t], &failures[t]);
    }
    print_object("step", "lifecycle-threads", "i", "failures",
                 (int)((intptr_t)failures[0] + (intptr_t)failures[1]));
}

/* One function a step, called with the step's arguments. */
static void step_register(char** a) {
    (void)a;
    do_register(1);
}
static void step_unregister(char** a) {
    (void)a;
    do_register(0);
}
static void step_init(char** a) {
    (void)a;
    print_object("step", "init", "i", "rc", PVSyncInit(0));
}
static void step_exit(char** a) {
    (void)a;
    print_object("step", "exit", "i", "rc", PVSyncExit(0));
}
static void step_send_nulls(char** a) {
    (void)a;
    do_null_sends();
}
static void step_wait(char** a) {
    const int kind = kind_of(a[0]);
    print_object("step", "wait", "sii", "kind", a[0], "count", atoi(a[1]), "ok",
                 kind >= 0 && wait_for(kind, atoi(a[1]), atoi(a[2])));
}
static void step_delete(char** a) {
    int32_t count = -7;
    const int32_t rc = PVMessageDelete(atoi(a[0]), &count, a[1]);
    print_object("step", "delete", "ii", "rc", rc, "count", count);
}
static void step_idelete(char** a) {
    int32_t count = -7;
    const int32_t rc = PVIMessageDelete(atoi(a[0]), &count);
    print_object("step", "idelete", "ii", "rc", rc, "count", count);
}
static void step_keep(char** a) {
    pthread_mutex_lock(&lock);
    received_answer = atoi(a[0]);
    pthread_mutex_unlock(&lock);
}
static void step_reenter(char** a) {
    pthread_mutex_lock(&lock);
    reenter = atoi(a[0]);
    pthread_mutex_unlock(&lock);
}
static void step_poll(char** a) {
    (void)a;
    int32_t deleted = -7;
    const int32_t rc = PVXInboxPollNow(&deleted);
    print_object("step", "poll", "ii", "rc", rc, "deleted", deleted);
}
static void step_spooler_start(char** a) {
    do_spooler("spooler-start", atoi(a[0]));
}
static void step_spooler_stop(char** a) {
    do_spooler("spooler-stop", atoi(a[0]));
}
static void step_spooler_status(char** a) {
    do_spooler_status(atoi(a[0]));
}
static void step_ports(char** a) {
    (void)a;
    do_ports();
}
static void step_pb_read(char** a) {
    do_pb_read(a[0], atoi(a[1]), atoi(a[2]), atoi(a[3]));
}
static void step_services(char** a) {
    (void)a;
    do_services();
}
static void step_props(char** a) {
    do_props(a[0]);
}
static void step_nulls(char** a) {
    (void)a;
    do_nulls();
}
static void step_small_buffers(char** a) {
    (void)a;
    do_small_buffers();
}
static void step_register_some(char** a) {
    (void)a;
    do_register_some();
}
static void step_sleep(char** a) {
    const double until = now_seconds() + atoi(a[0]) / 1000.0;
    while (now_seconds() < until) {
        PVXProcessMessages(10);
    }
}
static void step_dispatched(char** a) {
    const double until = now_seconds() + atoi(a[0]) / 1000.0;
    int32_t count = 0;
    while (now_seconds() < until) {
        count += PVXProcessMessages(10);
    }
    print_object("step", "dispatched", "i", "count", count);
}
static void step_tray(char** a) {
    print_object("step", "tray", "i", "rc", PVXTrayIcon(atoi(a[0]), NULL));
}
static void step_touch(char** a) {
    FILE* file = fopen(a[0], "w");
    if (file) {
        fclose(file);
    }
}
static void step_lifecycle_threads(char** a) {
    do_lifecycle_threads(atoi(a[0]));
}

static void step_bytes(char** a) {
    (void)a;
    bytes_escaped = 1;
}

static const struct {
    const char* name;
    int args;
    void (*run)(char** args);
} steps[] = {
    {"register", 0, step_register},
    {"unregister", 0, step_unregister},
    {"init", 0, step_init},
    {"exit", 0, step_exit},
    {"send", 7, do_send},
    {"isend", 5, do_isend},
    {"send-nulls", 0, step_send_nulls},
    {"wait", 3, step_wait},
    {"delete", 2, step_delete},
    {"idelete", 1, step_idelete},
    {"keep", 1, step_keep},
    {"reenter", 1, step_reenter},
    {"poll", 0, step_poll},
    {"spooler-start", 1, step_spooler_start},
    {"spooler-stop", 1, step_spooler_stop},
    {"spooler-status", 1, step_spooler_status},
    {"ports", 0, step_ports},
    {"pb-read", 4, step_pb_read},
    {"services", 0, step_services},
    {"props", 1, step_props},
    {"nulls", 0, step_nulls},
    {"small-buffers", 0, step_small_buffers},
    {"register-some", 0, step_register_some},
    {"sleep", 1, step_sleep},
    {"dispatched", 1, step_dispatched},
    {"tray", 1, step_tray},
    {"touch", 1, step_touch},
    {"lifecycle-threads", 1, step_lifecycle_threads},
    {"bytes", 0, step_bytes},
};

int main(int argc, char** argv) {
    for (int i = 1; i < argc;) {
        size_t found = 0;
        while (found < sizeof steps / sizeof steps[0] && strcmp(steps[found].name, argv[i]) != 0) {
            ++found;
        }
        if (found == sizeof steps / sizeof steps[0] || i + steps[found].args >= argc) {
            fprintf(stderr, "c_host_e2e: bad step at \"%s\"\n", argv[i]);
            return 2;
        }
        steps[found].run(argv + i + 1);
        i += 1 + steps[found].args;
    }
    return 0;
}
