// The phonebook and character set of the device on one named port. A name that no port has
// leaves every out argument untouched and gives 0.
#include <string>

#include "api/copy_rule.h"
#include "core/component.h"
#include "device/port.h"
#include "revovu/revovu.h"

using revovu::CPort;
using revovu::TheComponent;
using revovu::api::CopyOut;
using revovu::api::In;

namespace {

// The call's other texts were converted into in; the port name joins them, and a text that is
// not valid host text makes the call malformed before any port is looked for.
template <typename Operation>
int32_t OnPort(const char* port, In in, Operation operation) {
    // Only the component's existence is checked, not a finished start.
    auto* component = TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    // in is the caller's copy, so a failure among the texts converted earlier is still recorded in
    // it and refuses the call here, even when the port name itself is valid.
    const std::string name = in(port);
    if (!in.valid()) {
        return REVOVU_MALFORMED;
    }
    return component->ports().RunOnPort(name, int32_t{REVOVU_OK}, operation);
}

// For calls whose only incoming text is the port name: a fresh In starts out valid.
template <typename Operation>
int32_t OnPort(const char* port, Operation operation) {
    return OnPort(port, In(), operation);
}

// Hands out a list the device or port table has produced. A negative count means the query failed
// and leaves the size alone; a count of 0 is a valid, empty list.
int32_t ListOut(int count, const std::string& list, char* buffer, int32_t* size,
                int32_t* countOut) {
    if (count < 0) {
        return REVOVU_FAILED;
    }
    const int32_t status = CopyOut(list, buffer, size);
    // The count is written only together with the text, so a call that merely learns the needed
    // size leaves countOut as it was.
    if (status == REVOVU_OK && countOut != nullptr) {
        *countOut = count;
    }
    return status;
}

// An empty name means there was no answer, and fails before CopyOut can touch the size.
int32_t NameOut(const std::string& name, char* buffer, int32_t* size) {
    return name.empty() ? REVOVU_FAILED : CopyOut(name, buffer, size);
}

// The device methods report success as nonzero, the interface as REVOVU_OK; this turns one into
// the other.
int32_t Result(int success) {
    return success != 0 ? REVOVU_OK : REVOVU_FAILED;
}

}  // namespace

extern "C" {

int32_t PVIPBReadEntry(const char* port, int32_t index, char* number, char* text,
                       int32_t* numberSize, int32_t* textSize) {
    return OnPort(port, [&](CPort& device) -> int32_t {
        // Two steps: the read has to succeed first, then the entry is looked up by the same index
        // in what the port holds.
        if (device.ReadPhonebookEntry(index) == 0) {
            return REVOVU_FAILED;
        }
        const auto* entry = device.FindPhonebookEntry(index);
        // The number is copied before the text, and the first copy that fails ends the call. Every
        // failure becomes REVOVU_FAILED, a short buffer included, so the caller must compare the
        // sizes to recognise one. If only the text does not fit, the number has already been
        // written to its buffer.
        if (entry == nullptr || CopyOut(entry->number, number, numberSize) != REVOVU_OK ||
            CopyOut(entry->text, text, textSize) != REVOVU_OK) {
            return REVOVU_FAILED;
        }
        return REVOVU_OK;
    });
}

int32_t PVIPBWriteEntry(const char* port, const char* number, const char* text, int32_t* index) {
    // A null index is passed on as place -1. The index is only read: the place the entry ends up
    // in is not reported back.
    const int32_t place = index != nullptr ? *index : -1;
    In in;
    const std::string numberText = in(number), entryText = in(text);
    // in must be passed along: without it a number or text that failed conversion would be written
    // as an empty one.
    return OnPort(port, in, [&](CPort& device) {
        return Result(device.WritePhonebookEntry(numberText, entryText, place));
    });
}

int32_t PVIPBDeleteEntry(const char* port, int32_t index) {
    return OnPort(port, [&](CPort& device) { return Result(device.DeletePhonebookEntry(index)); });
}

int32_t PVIPBSetCurrentMemoryStorage(const char* port, const char* storage) {
    In in;
    const std::string storageName = in(storage);
    return OnPort(port, in,
                  [&](CPort& device) { return Result(device.SetPhonebookStorage(storageName)); });
}

int32_t PVIPBGetAllMemoryStorages(const char* port, char* buffer, int32_t* size, int32_t* count) {
    return OnPort(port, [&](CPort& device) {
        std::string list;
        // A negative result is the failure that ListOut turns into REVOVU_FAILED.
        const int found = device.GetPhonebookStorages(list);
        return ListOut(found, list, buffer, size, count);
    });
}

int32_t PVIPBGetCurrentMemoryStorage(const char* port, char* buffer, int32_t* size) {
    return OnPort(
        port, [&](CPort& device) { return NameOut(device.GetPhonebookStorage(), buffer, size); });
}

int32_t PVIPBGetProperties(const char* port, int32_t* firstIndex, int32_t* lastIndex,
                           int32_t* numberLength, int32_t* textLength) {
    return OnPort(port, [&](CPort& device) {
        // The four out pointers go to the device unchecked, so how a null one is treated is
        // decided there.
        return Result(device.GetPhonebookInfo(firstIndex, lastIndex, numberLength, textLength));
    });
}

int32_t PVIDeviceSetCurrentCharSet(const char* port, const char* charset) {
    In in;
    const std::string charsetName = in(charset);
    return OnPort(port, in,
                  [&](CPort& device) { return Result(device.SetCharacterSet(charsetName)); });
}

int32_t PVIDeviceGetCurrentCharSet(const char* port, char* buffer, int32_t* size) {
    return OnPort(port,
                  [&](CPort& device) { return NameOut(device.GetCharacterSet(), buffer, size); });
}

int32_t PVIDeviceGetAllCharSets(const char* port, char* buffer, int32_t* size, int32_t* count) {
    return OnPort(port, [&](CPort& device) {
        std::string list;
        const int found = device.GetCharacterSets(list);
        return ListOut(found, list, buffer, size, count);
    });
}

// Concerns no single port, so it skips OnPort and asks the port table directly.
int32_t PVIDeviceGetPorts(char* buffer, int32_t* size, int32_t* count) {
    auto* component = TheComponent();
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    int32_t ports = 0;
    const std::string names = component->ports().PortNames(ports);
    // With no ports the call fails before ListOut, leaving the size and count untouched.
    if (ports == 0) {
        return REVOVU_FAILED;
    }
    return ListOut(ports, names, buffer, size, count);
}

}  // extern "C"
