// The answer to one command line: information lines and one final result, formatted as the
// device's V (verbose or numeric) and Q settings and its "+CME ERROR" reporting mode want.
#pragma once

#include <string>
#include <vector>

namespace revovu::sim {

enum class ResultKind { Ok, Error, CmeError, CmsError, Prompt, Silent };

// What one command ended with. CME and CMS errors carry the 07.07 / 07.05 number.
struct Result {
    ResultKind kind = ResultKind::Ok;
    int code = 0;

    static Result Ok() { return {}; }
    static Result Error() { return {ResultKind::Error, 0}; }
    static Result Cme(int code) { return {ResultKind::CmeError, code}; }
    static Result Cms(int code) { return {ResultKind::CmsError, code}; }
    static Result Prompt() { return {ResultKind::Prompt, 0}; }
    // No answer at all (a device that ignores the command).
    static Result Silent() { return {ResultKind::Silent, 0}; }
    bool ok() const { return kind == ResultKind::Ok; }
};

// 07.07 9.2 and 07.05 3.2.5 error numbers the device uses.
namespace cme {
inline constexpr int kNotAllowed = 3;
inline constexpr int kNotSupported = 4;
inline constexpr int kSimPinRequired = 11;
inline constexpr int kSimPukRequired = 12;
inline constexpr int kSimFailure = 13;
inline constexpr int kIncorrectPassword = 16;
inline constexpr int kMemoryFull = 20;
inline constexpr int kInvalidIndex = 21;
inline constexpr int kTextTooLong = 24;
inline constexpr int kInvalidTextChars = 25;
inline constexpr int kDialStringTooLong = 26;
inline constexpr int kInvalidDialChars = 27;
inline constexpr int kUnknown = 100;
}  // namespace cme
namespace cms {
inline constexpr int kInvalidTextModeParameter = 305;
inline constexpr int kOperationNotAllowed = 302;
inline constexpr int kOperationNotSupported = 303;
inline constexpr int kInvalidPduParameter = 304;
inline constexpr int kSimPinRequired = 311;
inline constexpr int kSimPukRequired = 316;
inline constexpr int kSimFailure = 313;
inline constexpr int kInvalidMemoryIndex = 321;
inline constexpr int kMemoryFull = 322;
inline constexpr int kUnknown = 500;
}  // namespace cms

struct ResultFormat {
    bool verbose = true;     // ATV1
    bool quiet = false;      // ATQ1
    int errorMode = 0;       // AT+CMEE
    bool colonBlank = true;  // "+CSQ: 21" rather than "+CSQ:21"
};

class Response {
  public:
    explicit Response(const ResultFormat& format) : format_(format) {}

    void Line(std::string text) { lines_.push_back(std::move(text)); }
    // "+NAME: values", with or without the blank after the colon.
    void Info(const std::string& name, const std::string& values);
    // The bytes on the line: information text and the final result code.
    std::string Render(const Result& result) const;
    // The information text alone; also the framing of what the device pushes (+CMTI, +CMT).
    std::string InfoText() const;
    std::string InfoPrefix(const std::string& name) const;

  private:
    std::string FinalCode(const Result& result) const;

    const ResultFormat& format_;
    std::vector<std::string> lines_;
};

}  // namespace revovu::sim
