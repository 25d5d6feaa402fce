/*
 * revovu: send and receive SMS through GSM modems and phones on serial ports.
 *
 * The C interface of librevovu. The general rules below hold for every function unless the
 * comment beside a function says otherwise.
 *
 * - Every function returns a 32-bit status code (REVOVU_*); results travel through pointer
 *   arguments. -1 means that there is no component object or that the operation failed.
 * - Functions marked "init" first give -1 without a component object and 5 when PVSyncInit
 *   has not been called (or PVSyncExit was called since).
 * - Text goes in and out in the host's code page (UTF-8 unless configured otherwise). A null
 *   text pointer going in is an empty text. Text going in that is not valid in that code page
 *   (malformed UTF-8; for another code page a byte it does not define) is refused: the
 *   function gives REVOVU_MALFORMED (2) and does nothing. Text going out that holds a
 *   character the code page lacks has a '?' in its place.
 * - A text copied into a caller's buffer follows one rule: the size variable always receives
 *   the size needed (length + 1); when that exceeds the capacity passed in, the buffer stays
 *   untouched and REVOVU_BUFFER_TOO_SMALL (6) is returned. A null size pointer gives -1.
 * - Out pointers a function always writes must be valid; those that may be null say so.
 * - Lists are texts in which every item is followed by "|".
 * - Dates are OLE dates: days since 30 December 1899, local time, as a double.
 * - Any thread may call any function.
 */
#ifndef REVOVU_REVOVU_H
#define REVOVU_REVOVU_H

#include <stdint.h>

#if defined(REVOVU_BUILDING_LIBRARY)
#define REVOVU_API __attribute__((visibility("default")))
#else
#define REVOVU_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes shared by every function. */
enum {
    REVOVU_OK = 0,
    REVOVU_FAILED = -1,          /* no component, or the operation failed */
    REVOVU_MISSING_POINTER = 1,  /* a required pointer argument is missing */
    REVOVU_MALFORMED = 2,        /* empty record, missing field, no destination; text that
                                    is not valid in the host's code page */
    REVOVU_NOT_SUPPORTED = 3,    /* dialog type or information string not supported */
    REVOVU_NOT_INITIALISED = 5,  /* PVSyncInit not called, or PVSyncExit called since */
    REVOVU_BUFFER_TOO_SMALL = 6, /* the size variable holds the size needed */
    REVOVU_TEXT_TOO_LONG = 10,   /* too long for a service that does not split, or would need
                                    more parts than "Max Parts" (255 by default) */
    REVOVU_NO_SUCH_SERVICE = 30,
    REVOVU_DIALOG_OPEN = 60
};

/* Message option bits. */
enum {
    REVOVU_OPTION_NOTIFICATION = 2,  /* delivery notification wanted */
    REVOVU_OPTION_FLASH = 4,         /* flash message */
    REVOVU_OPTION_HEX = 8,           /* the text is 8-bit data written as hexadecimal digits */
    REVOVU_OPTION_STATUS_REPORT = 16 /* every part asks the network for a delivery report,
                                        which reaches the callback of PVXRegisterReportCallback;
                                        also set by a service's "Status Report" value */
};

/* Spooler bits and states. */
enum { REVOVU_SPOOLER_INBOX = 1, REVOVU_SPOOLER_OUTBOX = 2 };
enum { REVOVU_SPOOLER_STOPPED = 1, REVOVU_SPOOLER_RUNNING = 2 };

/* The protocol result of the sent callback: 0 until a try fails; then the "+CMS ERROR:" number
 * the device gave for the last failed try (to the message or to its send command), or one of
 * these. */
enum {
    REVOVU_PROTOCOL_NO_NUMBER = -1, /* the device named no error number: no answer, or ERROR */
    REVOVU_PROTOCOL_REFUSED = -2    /* the library refused the message before it reached the
                                       device: its number, service centre or text cannot go in
                                       the device's message format, and is never altered to fit */
};

/* Bits of the "registered" result of the callback registration functions. */
enum {
    REVOVU_CALLBACK_INFO = 1,
    REVOVU_CALLBACK_SENT = 2,
    REVOVU_CALLBACK_RECEIVED = 4,
    REVOVU_CALLBACK_QUEUED = 8,
    REVOVU_CALLBACK_DELETED = 16
};

typedef double PVDATE;

/* Client callbacks.
 *
 * Threads: every call of the info, sent, received, queued and deleted callbacks runs on a
 * short-lived thread made for that call, never on the thread whose work caused it, so a
 * callback must be safe to run on any thread. Calls of one kind come one at a time (but for
 * the info call that follows a reception); calls of different kinds may run at once. Besides
 * what keeps them one at a time, no library lock is held while a callback runs.
 * - sent: the outbox spooler's thread waits for it; a sent callback that blocks holds up the
 *   outbox for as long.
 * - received: for a message polled from a device store, the polling thread (the inbox
 *   spooler's, or the caller of PVXInboxPollNow) waits for it; for a message the device
 *   pushed, the library's delivery thread of pushed messages does. Answer 0 when the message
 *   is taken: a polled message is then deleted from the device. Once it has returned, the info
 *   callback gets the reception's info text on the same thread.
 * - info and deleted: the notifying thread waits for the call (a host thread in PVSyncInit or
 *   PVMessageDelete, the outbox spooler after each outcome), dispatching its own messages
 *   meanwhile.
 * - queued: not waited for; it may run after PVMessageSend has returned, and its info text
 *   then follows through the info callback.
 * Callbacks may call the library (PVMessageSend, PVIDeviceGetPorts, ...), except PVSyncInit
 * and PVSyncExit: a stop waits for the library's threads, and those wait for the callback.
 *
 * The texts belong to the library and are valid only during the call; copy what you keep. The
 * message type is always 1 (a short message). */
typedef int32_t (*PVInfoCallback)(int32_t status, const char* info, const char* workstation);
typedef int32_t (*PVSentCallback)(int32_t messageId, int32_t messageType, const char* workstation,
                                  int32_t status, int32_t protocolResult, int32_t parts,
                                  int32_t resendAttempts, int32_t duration, PVDATE transmissionTime,
                                  const char* info);
typedef int32_t (*PVReceivedCallback)(int32_t messageType, const char* originator,
                                      const char* recipient, PVDATE timeStamp, const char* text,
                                      const char* info);
typedef int32_t (*PVQueuedCallback)(int32_t messageType, const char* messageRecord,
                                    const char* workstation, int32_t messageId);
typedef int32_t (*PVDeletedCallback)(int32_t messageType, const char* workstation,
                                     int32_t messageId);

/* Start and stop. The time-out is not used. -1 without component, else 0 (also when already
 * started, or not started). PVSyncExit stops the outbox as PVSpoolerStop does, so it returns
 * within about one part's time even while a long message is being sent. */
REVOVU_API int32_t PVSyncInit(int32_t timeout);
REVOVU_API int32_t PVSyncExit(int32_t timeout);
REVOVU_API int32_t PVISyncInit(int32_t timeout);
REVOVU_API int32_t PVISyncExit(int32_t timeout);

/* Library and component information; no component or initialisation needed. */
REVOVU_API int32_t PVLibraryGetInfoString(int32_t a, int32_t b, int32_t c, int32_t d); /* 3 */
REVOVU_API int32_t PVLibraryGetName(char* buffer, int32_t* size);
/* version := 1; a null version gives -1. */
REVOVU_API int32_t PVLibraryGetAPIVersion(int32_t* version);
/* The library's name followed by "|"; count (may be null) := 1, whatever the copy gives. */
REVOVU_API int32_t PVComponentGetNames(char* buffer, int32_t* size, int32_t* count);
REVOVU_API int32_t PVILibraryGetInfoString(int32_t a, int32_t b, int32_t c, int32_t d);
REVOVU_API int32_t PVILibraryGetName(char* buffer, int32_t* size);
REVOVU_API int32_t PVILibraryGetAPIVersion(int32_t* version);

/* Messages. */
/* init. Queues a message; *messageId of 1 or more is kept as its identifier, anything else
 * asks for a new one, and the identifier used comes back in *messageId. A null destination
 * gives 1; a null messageId gives -1 (not 1), and nothing is queued. 2 for a malformed message
 * (no destination, a "|" in service, destination or originator), 10 for a text too long for a
 * service that does not split or one that would need more parts than the component value
 * "Max Parts" (255 when missing or 0), 30 for no such service; *messageId is untouched then. */
REVOVU_API int32_t PVMessageSend(int32_t* messageId, const char* service, const char* workstation,
                                 const char* destination, const char* originator, PVDATE sendTime,
                                 int32_t options, const char* text);
/* PVMessageSend with an empty workstation. */
REVOVU_API int32_t PVIMessageSend(int32_t* messageId, const char* service, const char* destination,
                                  const char* originator, PVDATE sendTime, int32_t options,
                                  const char* text);
/* init. Deletes the waiting entries of that identifier (-1: any) and workstation (empty: any);
 * count (may be null) receives how many. */
REVOVU_API int32_t PVMessageDelete(int32_t messageId, int32_t* count, const char* workstation);
REVOVU_API int32_t PVIMessageDelete(int32_t messageId, int32_t* count);

/* Client callbacks (a null pointer removes one); no initialisation needed. registered
 * receives the REVOVU_CALLBACK_* bits of every callback now present. A null registered gives
 * -1 and registers nothing (not 1). */
REVOVU_API int32_t PVRegisterCallbacks(PVInfoCallback info, PVSentCallback sent,
                                       PVReceivedCallback received, int32_t* registered);
REVOVU_API int32_t PVIRegisterCallbacks(PVInfoCallback info, PVSentCallback sent,
                                        PVReceivedCallback received, int32_t* registered);
REVOVU_API int32_t PVRegisterCallbackMsgSending(PVQueuedCallback queued, int32_t* registered);
REVOVU_API int32_t PVRegisterCallbackMsgDeleted(PVDeletedCallback deleted, int32_t* registered);

/* Spoolers: bit 1 the inbox, bit 2 the outbox. All init; a null pointer gives 1. Start gives
 * -1, and stops both, when no port answers; start and stop set the bits to the spoolers now
 * running, transmit now to those it acted on. Stopping the outbox (here or by PVSyncExit) while
 * a message is being sent lets the try on the line finish and sends nothing more of it: the
 * message is reported failed (status 2) with parts holding the parts that went out, and it is
 * not sent again at the next start, which would repeat those parts. Messages still waiting stay
 * in the outbox. */
REVOVU_API int32_t PVSpoolerStart(int32_t* spoolers);
REVOVU_API int32_t PVSpoolerStop(int32_t* spoolers);
REVOVU_API int32_t PVSpoolerTransmitNow(int32_t* spoolers);
/* messageType := 1; status REVOVU_SPOOLER_*, 0 for a type that is neither; count: the waiting
 * messages of the outbox, -1 for the inbox, untouched for another type. */
REVOVU_API int32_t PVSpoolerGetStatus(int32_t type, int32_t* status, int32_t* messageType,
                                      int32_t* count);
REVOVU_API int32_t PVISpoolerStart(int32_t* spoolers);
REVOVU_API int32_t PVISpoolerStop(int32_t* spoolers);
REVOVU_API int32_t PVISpoolerTransmitNow(int32_t* spoolers);
REVOVU_API int32_t PVISpoolerGetStatus(int32_t type, int32_t* status, int32_t* messageType,
                                       int32_t* count);

/* Services; no initialisation needed. */
/* A null buffer or size gives 1 (not -1); count may be null. */
REVOVU_API int32_t PVServiceGetNames(char* buffer, int32_t* size, int32_t* count);
/* "SMS|country;prefix|port|SMSC|splitting bits". A null service or messageType gives 1; a
 * null buffer asks for the message type only (0), and a buffer with a null size gives 1. No
 * such service: -1, messageType := 0 and *size (when given) := 0. */
REVOVU_API int32_t PVServiceGetProps(const char* service, int32_t* messageType, char* buffer,
                                     int32_t* size);
REVOVU_API int32_t PVIServiceGetNames(char* buffer, int32_t* size, int32_t* count);
REVOVU_API int32_t PVIServiceGetProps(const char* service, int32_t* messageType, char* buffer,
                                      int32_t* size);

/* Configuration dialog (type 1 or 3). The parent window is a 32-bit handle. Not part of this
 * build yet: -1. */
REVOVU_API int32_t PVLibraryConfigDlg(int32_t parent, int32_t type, const char* parameter,
                                      int32_t* changes);
REVOVU_API int32_t PVILibraryConfigDlg(int32_t parent, int32_t* changes);
REVOVU_API int32_t PVILibraryConfigDlgEx(int32_t parent, int32_t type, const char* parameter,
                                         int32_t* changes);

/* Phonebook and character set of the device on one named port of the library's port list
 * (the ports PVSyncInit put there; none before it). No initialisation needed. A name the port
 * list does not hold gives 0 (not -1) and leaves every out argument untouched. -1 when the
 * device fails the operation. */
/* The number is copied first, then the text; a buffer too small for either gives -1 (not 6),
 * with the size needed in its size variable. */
REVOVU_API int32_t PVIPBReadEntry(const char* port, int32_t index, char* number, char* text,
                                  int32_t* numberSize, int32_t* textSize);
/* *index is the place to write (-1: the first free one; a null index means -1); the place
 * used is not passed back. */
REVOVU_API int32_t PVIPBWriteEntry(const char* port, const char* number, const char* text,
                                   int32_t* index);
REVOVU_API int32_t PVIPBDeleteEntry(const char* port, int32_t index);
REVOVU_API int32_t PVIPBSetCurrentMemoryStorage(const char* port, const char* storage);
/* The storages as a list; count (may be null) := their number when the copy gives 0. */
REVOVU_API int32_t PVIPBGetAllMemoryStorages(const char* port, char* buffer, int32_t* size,
                                             int32_t* count);
/* An empty name gives -1. */
REVOVU_API int32_t PVIPBGetCurrentMemoryStorage(const char* port, char* buffer, int32_t* size);
/* Each out pointer may be null. */
REVOVU_API int32_t PVIPBGetProperties(const char* port, int32_t* firstIndex, int32_t* lastIndex,
                                      int32_t* numberLength, int32_t* textLength);
REVOVU_API int32_t PVIDeviceSetCurrentCharSet(const char* port, const char* charset);
/* An empty name gives -1. */
REVOVU_API int32_t PVIDeviceGetCurrentCharSet(const char* port, char* buffer, int32_t* size);
/* As PVIPBGetAllMemoryStorages. */
REVOVU_API int32_t PVIDeviceGetAllCharSets(const char* port, char* buffer, int32_t* size,
                                           int32_t* count);
/* The names of the port list's ports, in order, as a list; count (may be null) := their
 * number when the copy gives 0. No port at all gives -1. */
REVOVU_API int32_t PVIDeviceGetPorts(char* buffer, int32_t* size, int32_t* count);

/* Linux extensions: hosts without a Windows message loop dispatch the library's messages for
 * the calling thread (events, notifications sent to windows that thread owns) themselves. */
REVOVU_API int32_t PVXProcessMessages(int32_t timeoutMs); /* number dispatched */
REVOVU_API int32_t PVXGetEventFd(void); /* readable while messages wait for this thread */
/* Where the PIN and PUK dialogs and message boxes appear: "headless" (dialogs end as
 * cancelled), "console" (asks on the controlling terminal, secrets without echo) or "qt" (the
 * desktop's dialogs, where a display exists). The default is "qt" where a display exists,
 * else "headless"; the environment variable REVOVU_TOOLKIT chooses it for a process. 0, or -1
 * for a null name or one no backend has. */
REVOVU_API int32_t PVXSetDialogBackend(const char* name);

/* Polls every usable port's message store once, on the calling thread, whether the inbox
 * spooler runs or not: each stored message goes to the received callback and is deleted
 * from the device when the callback answers 0. deleted (may be null) receives the number
 * deleted. Polls never overlap: a call waits for a poll under way (dispatching its messages),
 * then polls. Called while the host is being told of a polled message (from the received
 * callback, the info callback after it, or a control's event handler), it does not wait for
 * that poll, which waits for the caller: it gives 0 with deleted 0 at once, and the inbox
 * spooler polls again as soon as the current poll has ended.
 * -1 without component, 5 when not initialised, else 0. */
REVOVU_API int32_t PVXInboxPollNow(int32_t* deleted);

/* Reads the configuration again without stopping: the service profiles, and the port list
 * made to agree with the component value "Ports" (ports still listed and in service stay as
 * they are, failed ones are started anew, those no longer listed are closed, new ones are
 * opened and brought up). It waits for a send or poll under way, dispatching its messages.
 * portsInService (may be null) receives the number of listed ports now in service.
 * -1 without component, 5 when not initialised, else 0. */
REVOVU_API int32_t PVXReloadSettings(int32_t* portsInService);

/* Called after every try of every part of a message: part counts from 1, sent is 1 when the
 * device took that try. It runs on a delivery thread of its own, in the order of the tries and
 * before the message's sent callback, with no library lock held, so it may call the library
 * as the other callbacks may. A null pointer removes it; -1 without component, else 0. */
typedef void (*PVXProgressCallback)(int32_t messageId, int32_t part, int32_t parts, int32_t sent);
REVOVU_API int32_t PVXRegisterProgressCallback(PVXProgressCallback progress);

/* With show 1, shows the component's icon in the desktop's tray, as a start does when the
 * component value "Tray Icon" is 1: its menu opens the settings sheet, the About box and the
 * maker's web page. The icon belongs to the calling thread, which dispatches its messages
 * (PVXProcessMessages), and stays through stops and starts; a desktop without a tray shows
 * nothing. With quit, the menu ends with "Quit", which calls it on that thread (NULL takes the
 * entry away). With show 0 the icon goes (call it after quit has returned, not inside it).
 * 0, 5 when showing while the component is not initialised, -1 without a component. */
typedef void (*PVXTrayQuitCallback)(void);
REVOVU_API int32_t PVXTrayIcon(int32_t show, PVXTrayQuitCallback quit);
/* Delivery reports of messages sent with REVOVU_OPTION_STATUS_REPORT, one per part: messageId
 * and part (from 1) name the message and part, status is the report's TP-ST (GSM 03.40
 * 9.2.3.15: 0-31 delivered, 32-63 the network is still trying and another report follows,
 * 64 and more failed), statusText says it in a few words of English ("delivered", "failed:
 * validity period expired"), dischargeTime is when the message was delivered or given up on
 * (an OLE date as the network gave it) and recipient whom it went to. A report whose part is
 * not known here (sent before the library started, by another program, or more than three
 * days ago, or one of more than 4096 parts that wait at once) comes with messageId -1 and part
 * 0. It runs on a thread of its own as the other callbacks do, one report at a time; answer 0
 * when the report is taken: a report the device stored is then deleted from it (one it pushed
 * is kept nowhere). Without a report callback, stored reports stay on the device. Devices that
 * offer it are asked to announce stored messages ("+CMTI:", which makes the inbox spooler poll
 * at once) and to push reports ("+CDS:") or announce stored ones ("+CDSI:"); the rest are
 * found in the store at the next poll. A null pointer removes the callback; -1 without
 * component, else 0. */
typedef int32_t (*PVXReportCallback)(int32_t messageId, int32_t part, int32_t status,
                                     const char* statusText, PVDATE dischargeTime,
                                     const char* recipient);
REVOVU_API int32_t PVXRegisterReportCallback(PVXReportCallback report);

#ifdef __cplusplus
}
#endif

#endif
