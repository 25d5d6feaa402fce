// The lines a device prints by itself once it has started (switched on, reset, back from a
// brown-out while sending): "RDY", "+CFUN: 1", "+CPIN: READY" or "+CPIN: SIM PIN", "SMS Ready",
// "Call Ready", "^SYSSTART". A device that printed one has lost every setting of the start-up
// sequence, also when its SIM stayed unlocked and its message format is the one it had.
#pragma once

#include <string>
#include <string_view>

namespace revovu {

class CRestartAnnouncements {
  public:
    // Takes received bytes as they arrive, with the name of the command whose answer they may
    // be (empty when none is awaited). True when they complete a line that announces a start
    // and is not part of that answer: "+CPIN: READY" answers "AT+CPIN?", and the lines of a
    // message listing or a pushed message are texts of others.
    bool Take(std::string_view command, std::string_view bytes);

  private:
    bool TakeLine(std::string_view command);

    std::string line_;  // the line so far, its start only (no announcement is longer)
    bool lineCut_ = false;
    // The line after a "+CMT:" header is the message's text or PDU, the one after a "+CDS:"
    // header of the PDU form the report's PDU.
    bool messageTextNext_ = false;
};

}  // namespace revovu
