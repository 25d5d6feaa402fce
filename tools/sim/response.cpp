/*
 * Builds the bytes that answer a command from the collected lines and a Result. Info and Line
 * gather the lines, and Render puts InfoText before the code that FinalCode picks from the format.
 * The format is held by reference, so it must outlive the Response, and a setting changed before
 * Render shapes that answer.
 */
#include "response.h"

#include <map>

namespace revovu::sim {
namespace {

const char* CmeText(int code) {
    static const std::map<int, const char*> texts = {
        {cme::kNotAllowed, "operation not allowed"},
        {cme::kNotSupported, "operation not supported"},
        {cme::kSimPinRequired, "SIM PIN required"},
        {cme::kSimPukRequired, "SIM PUK required"},
        {cme::kSimFailure, "SIM failure"},
        {cme::kIncorrectPassword, "incorrect password"},
        {cme::kMemoryFull, "memory full"},
        {cme::kInvalidIndex, "invalid index"},
        {cme::kTextTooLong, "text string too long"},
        {cme::kInvalidTextChars, "invalid characters in text string"},
        {cme::kDialStringTooLong, "dial string too long"},
        {cme::kInvalidDialChars, "invalid characters in dial string"},
    };
    auto found = texts.find(code);
    // Codes without an entry, such as kUnknown, read as "unknown".
    return found == texts.end() ? "unknown" : found->second;
}

std::string Framed(bool verbose, const std::string& text) {
    return verbose ? "\r\n" + text + "\r\n" : text + "\r\n";
}

}  // namespace

std::string Response::InfoPrefix(const std::string& name) const {
    return name + (format_.colonBlank ? ": " : ":");
}

void Response::Info(const std::string& name, const std::string& values) {
    Line(InfoPrefix(name) + values);
}

std::string Response::InfoText() const {
    if (lines_.empty()) {
        return {};
    }
    // The lines share one leading line break: "a" and "b" give "\r\na\r\nb\r\n" when verbose and
    // "a\r\nb\r\n" when not.
    std::string text = format_.verbose ? "\r\n" : "";
    for (const auto& line : lines_) {
        text += line + "\r\n";
    }
    return text;
}

std::string Response::FinalCode(const Result& result) const {
    switch (result.kind) {
        case ResultKind::Ok:
            return format_.quiet ? "" : format_.verbose ? "\r\nOK\r\n" : "0\r";
        case ResultKind::Error:
            return format_.quiet ? "" : format_.verbose ? "\r\nERROR\r\n" : "4\r";
        case ResultKind::CmeError:
            // Mode 0 falls back to plain ERROR, with its quiet and numeric forms. Mode 1 gives the
            // number and other modes the text, so code 13 becomes "+CME ERROR: 13" or "+CME ERROR:
            // SIM failure".
            if (format_.errorMode == 0) {
                return FinalCode(Result::Error());
            }
            return Framed(format_.verbose,
                          InfoPrefix("+CME ERROR") + (format_.errorMode == 1
                                                          ? std::to_string(result.code)
                                                          : std::string(CmeText(result.code))));
        case ResultKind::CmsError:
            // Failed sends name their cause whatever +CMEE says; hosts rely on the number.
            return Framed(format_.verbose, InfoPrefix("+CMS ERROR") + std::to_string(result.code));
        case ResultKind::Prompt:
            return "\r\n> ";
        case ResultKind::Silent:
            return "";
    }
    return "";
}

std::string Response::Render(const Result& result) const {
    // Returning here drops the collected lines too; FinalCode alone would empty only the result
    // code.
    if (result.kind == ResultKind::Silent) {
        return {};
    }
    return InfoText() + FinalCode(result);
}

}  // namespace revovu::sim
