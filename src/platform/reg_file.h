// The .reg text format, so an administrator can read and edit the configuration:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\...]
//   "Name"="text"              \\ and \" escape a backslash and a quote; \r and \n line breaks
//   "Number"=dword:0000002d
//   "Other"=hex(b):01,02,...   any other type and bytes ("hex:" is REG_BINARY); a line may
//                              go on after a trailing backslash
//   @="..."                    the value without a name
//   "Gone"=-                   deletes the value
//   [-HKEY_LOCAL_MACHINE\...]  deletes the key with everything below it
//
// The text is UTF-8, in the file as inside; a line that is not UTF-8 is a fault. Hex data are
// the stored bytes as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_tree.h"

namespace revovu::reg {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

struct RegFileError {
    size_t line = 0;  // from 1
    std::string message;
};

// Reads a whole file into the edits it asks for, in file order; false with the first fault.
bool ParseRegFile(std::string_view text, std::vector<Edit>& edits, RegFileError& error);

// Writes the keys, header first. A root is written only when it holds values of its own.
std::string FormatRegFile(const std::vector<KeyContents>& keys);

}  // namespace revovu::reg
