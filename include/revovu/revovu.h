/*
 * revovu: send and receive SMS through GSM modems and phones on serial ports.
 *
 * The C interface of librevovu. Every function returns a 32-bit status code (REVOVU_*);
 * results travel through pointer arguments. Text goes in and out in the host's code page
 * (UTF-8 unless configured otherwise); a text copied into a caller's buffer follows one rule:
 * the size variable always receives the size needed (length + 1), and when that exceeds the
 * capacity passed in the buffer stays untouched and REVOVU_BUFFER_TOO_SMALL is returned.
 * Lists are texts in which every item is followed by "|".
 * Dates are OLE dates: days since 30 December 1899, local time, as a double.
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
    REVOVU_FAILED = -1,           /* no component, or the operation failed */
    REVOVU_MISSING_POINTER = 1,   /* a required pointer argument is missing */
    REVOVU_MALFORMED = 2,         /* empty record, missing field, no destination */
    REVOVU_NOT_SUPPORTED = 3,     /* dialog type or information string not supported */
    REVOVU_NOT_INITIALISED = 5,   /* PVSyncInit not called, or PVSyncExit called since */
    REVOVU_BUFFER_TOO_SMALL = 6,  /* the size variable holds the size needed */
    REVOVU_TEXT_TOO_LONG = 10,    /* too long for a service that does not split */
    REVOVU_NO_SUCH_SERVICE = 30,
    REVOVU_DIALOG_OPEN = 60
};

/* Message option bits. */
enum {
    REVOVU_OPTION_NOTIFICATION = 2, /* delivery notification wanted */
    REVOVU_OPTION_FLASH = 4,        /* flash message */
    REVOVU_OPTION_HEX = 8           /* the text is 8-bit data written as hexadecimal digits */
};

/* Spooler bits and states. */
enum { REVOVU_SPOOLER_INBOX = 1, REVOVU_SPOOLER_OUTBOX = 2 };
enum { REVOVU_SPOOLER_STOPPED = 1, REVOVU_SPOOLER_RUNNING = 2 };

/* Bits of the "registered" result of the callback registration functions. */
enum {
    REVOVU_CALLBACK_INFO = 1,
    REVOVU_CALLBACK_SENT = 2,
    REVOVU_CALLBACK_RECEIVED = 4,
    REVOVU_CALLBACK_QUEUED = 8,
    REVOVU_CALLBACK_DELETED = 16
};

typedef double PVDATE;

/* Client callbacks. Each runs on a thread of its own; the texts belong to the library and are
 * valid only during the call. The message type is always 1 (a short message). */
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

/* Start and stop. The time-out is not used. */
REVOVU_API int32_t PVSyncInit(int32_t timeout);
REVOVU_API int32_t PVSyncExit(int32_t timeout);
REVOVU_API int32_t PVISyncInit(int32_t timeout);
REVOVU_API int32_t PVISyncExit(int32_t timeout);

/* Library and component information. */
REVOVU_API int32_t PVLibraryGetInfoString(int32_t a, int32_t b, int32_t c, int32_t d);
REVOVU_API int32_t PVLibraryGetName(char* buffer, int32_t* size);
REVOVU_API int32_t PVLibraryGetAPIVersion(int32_t* version);
REVOVU_API int32_t PVComponentGetNames(char* buffer, int32_t* size, int32_t* count);
REVOVU_API int32_t PVILibraryGetInfoString(int32_t a, int32_t b, int32_t c, int32_t d);
REVOVU_API int32_t PVILibraryGetName(char* buffer, int32_t* size);
REVOVU_API int32_t PVILibraryGetAPIVersion(int32_t* version);

/* Messages. */
REVOVU_API int32_t PVMessageSend(int32_t* messageId, const char* service, const char* workstation,
                                 const char* destination, const char* originator, PVDATE sendTime,
                                 int32_t options, const char* text);
REVOVU_API int32_t PVIMessageSend(int32_t* messageId, const char* service,
                                  const char* destination, const char* originator,
                                  PVDATE sendTime, int32_t options, const char* text);
REVOVU_API int32_t PVMessageDelete(int32_t messageId, int32_t* count, const char* workstation);
REVOVU_API int32_t PVIMessageDelete(int32_t messageId, int32_t* count);

/* Client callbacks (a null pointer removes one). */
REVOVU_API int32_t PVRegisterCallbacks(PVInfoCallback info, PVSentCallback sent,
                                       PVReceivedCallback received, int32_t* registered);
REVOVU_API int32_t PVIRegisterCallbacks(PVInfoCallback info, PVSentCallback sent,
                                        PVReceivedCallback received, int32_t* registered);
REVOVU_API int32_t PVRegisterCallbackMsgSending(PVQueuedCallback queued, int32_t* registered);
REVOVU_API int32_t PVRegisterCallbackMsgDeleted(PVDeletedCallback deleted, int32_t* registered);

/* Spoolers: bit 1 the inbox, bit 2 the outbox. */
REVOVU_API int32_t PVSpoolerStart(int32_t* spoolers);
REVOVU_API int32_t PVSpoolerStop(int32_t* spoolers);
REVOVU_API int32_t PVSpoolerTransmitNow(int32_t* spoolers);
REVOVU_API int32_t PVSpoolerGetStatus(int32_t type, int32_t* status, int32_t* messageType,
                                      int32_t* count);
REVOVU_API int32_t PVISpoolerStart(int32_t* spoolers);
REVOVU_API int32_t PVISpoolerStop(int32_t* spoolers);
REVOVU_API int32_t PVISpoolerTransmitNow(int32_t* spoolers);
REVOVU_API int32_t PVISpoolerGetStatus(int32_t type, int32_t* status, int32_t* messageType,
                                       int32_t* count);

/* Services. */
REVOVU_API int32_t PVServiceGetNames(char* buffer, int32_t* size, int32_t* count);
REVOVU_API int32_t PVServiceGetProps(const char* service, int32_t* messageType, char* buffer,
                                     int32_t* size);
REVOVU_API int32_t PVIServiceGetNames(char* buffer, int32_t* size, int32_t* count);
REVOVU_API int32_t PVIServiceGetProps(const char* service, int32_t* messageType, char* buffer,
                                      int32_t* size);

/* Configuration dialog (type 1 or 3). The parent window is a 32-bit handle. */
REVOVU_API int32_t PVLibraryConfigDlg(int32_t parent, int32_t type, const char* parameter,
                                      int32_t* changes);
REVOVU_API int32_t PVILibraryConfigDlg(int32_t parent, int32_t* changes);
REVOVU_API int32_t PVILibraryConfigDlgEx(int32_t parent, int32_t type, const char* parameter,
                                         int32_t* changes);

/* Phonebook and device character set of the device on one named port. */
REVOVU_API int32_t PVIPBReadEntry(const char* port, int32_t index, char* number, char* text,
                                  int32_t* numberSize, int32_t* textSize);
REVOVU_API int32_t PVIPBWriteEntry(const char* port, const char* number, const char* text,
                                   int32_t* index);
REVOVU_API int32_t PVIPBDeleteEntry(const char* port, int32_t index);
REVOVU_API int32_t PVIPBSetCurrentMemoryStorage(const char* port, const char* storage);
REVOVU_API int32_t PVIPBGetAllMemoryStorages(const char* port, char* buffer, int32_t* size,
                                             int32_t* count);
REVOVU_API int32_t PVIPBGetCurrentMemoryStorage(const char* port, char* buffer, int32_t* size);
REVOVU_API int32_t PVIPBGetProperties(const char* port, int32_t* firstIndex, int32_t* lastIndex,
                                      int32_t* numberLength, int32_t* textLength);
REVOVU_API int32_t PVIDeviceSetCurrentCharSet(const char* port, const char* charset);
REVOVU_API int32_t PVIDeviceGetCurrentCharSet(const char* port, char* buffer, int32_t* size);
REVOVU_API int32_t PVIDeviceGetAllCharSets(const char* port, char* buffer, int32_t* size,
                                           int32_t* count);
REVOVU_API int32_t PVIDeviceGetPorts(char* buffer, int32_t* size, int32_t* count);

/* Linux extensions: hosts without a Windows message loop dispatch the library's messages for
 * the calling thread (events, notifications sent to windows that thread owns) themselves. */
REVOVU_API int32_t PVXProcessMessages(int32_t timeoutMs); /* number dispatched */
REVOVU_API int32_t PVXGetEventFd(void); /* readable while messages wait for this thread */
/* Where the PIN and PUK dialogs and message boxes appear: "headless" (the default: dialogs
 * end as cancelled) or "console" (asks on the controlling terminal, secrets without echo).
 * 0, or -1 for a name no backend has. */
REVOVU_API int32_t PVXSetDialogBackend(const char* name);

/* Polls every usable port's message store once, on the calling thread, whether the inbox
 * spooler runs or not: each stored message goes to the received callback and is deleted
 * from the device when the callback answers 0. deleted (may be null) receives the number
 * deleted. -1 without component, 5 when not initialised, else 0. */
REVOVU_API int32_t PVXInboxPollNow(int32_t* deleted);

/* Called on the outbox spooler's thread after every try of every part of a message: part
 * counts from 1, sent is 1 when the device took that try. A null pointer removes it. */
typedef void (*PVXProgressCallback)(int32_t messageId, int32_t part, int32_t parts,
                                    int32_t sent);
REVOVU_API int32_t PVXRegisterProgressCallback(PVXProgressCallback progress);

#ifdef __cplusplus
}
#endif

#endif
