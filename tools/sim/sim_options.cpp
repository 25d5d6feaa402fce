/*
 * Registers the simulator's command-line options with a CLI11 app and binds them to the fields of
 * a SimOptions that the caller owns. AddSimOptions is the entry point and calls one helper per
 * group. Parsing happens later and writes straight into the struct, so the struct must still exist
 * at that time. Defaults come from the struct's initialisers: capture_default_str copies the value
 * found at registration into the help text, so a changed default has to be set before
 * AddSimOptions runs. The checks see typed values and not these defaults.
 */
#include "sim_options.h"

namespace revovu::sim {
namespace {

// A PIN or PUK a host can type: 4 to 8 digits (11.11 9.3).
const CLI::Validator kSecretCode(
    [](std::string& value) {
        // An empty result tells CLI11 that the value is accepted; other text becomes the error
        // message. An empty value has no wrong character either, so it is the size test that
        // refuses it. "1234" passes, "123" and "12a4" do not.
        bool digits = value.find_first_not_of("0123456789") == std::string::npos;
        return digits && value.size() >= 4 && value.size() <= 8 ? std::string()
                                                                : "4 to 8 digits expected";
    },
    "DIGITS");

// Only --link is required. The other paths stay empty when not given, and SimServer loads no inbox
// or phonebook for an empty path. No path is opened here, so an unreadable inbox shows up when
// SimServer is constructed.
void AddFileOptions(CLI::App& app, SimOptions& o) {
    app.add_option("--link", o.link, "path made a symlink to the pty's slave")->required();
    app.add_option("--record", o.recordFile,
                   "JSON lines of every command line and every submitted message");
    app.add_option("--control", o.controlSocket,
                   "Unix socket through which incoming messages are pushed");
    app.add_option("--inbox", o.inboxFile, "JSON lines of messages preloaded into the SM store");
    app.add_option("--phonebook", o.phonebookFile,
                   "JSON lines {index, number, text} preloaded into the SM phonebook");
}

void AddIdentityOptions(CLI::App& app, SimOptions& o) {
    app.add_option("--manufacturer", o.manufacturer, "answer of AT+CGMI")->capture_default_str();
    app.add_option("--model", o.model, "answer of AT+CGMM")->capture_default_str();
    app.add_option("--revision", o.revision, "answer of AT+CGMR")->capture_default_str();
    app.add_option("--imei", o.imei, "answer of AT+CGSN")->capture_default_str();
    app.add_option("--imsi", o.imsi, "answer of AT+CIMI")->capture_default_str();
    app.add_option("--operator", o.operatorName, "network name; empty: not registered")
        ->capture_default_str();
    // Joins two checks because the allowed values have a gap: 31 and 99 pass, 32 and 98 do not.
    app.add_option("--signal", o.signal, "rssi of AT+CSQ (0-31, 99 unknown)")
        ->check(CLI::Range(0, 31) | CLI::IsMember({99}))
        ->capture_default_str();
    app.add_option("--own-number", o.ownNumber, "answer of AT+CNUM")->capture_default_str();
    app.add_option("--smsc", o.serviceCentre, "service centre of AT+CSCA?")->capture_default_str();
}

void AddSimCardOptions(CLI::App& app, SimOptions& o) {
    // The empty default, which means that no PIN is asked, is shorter than 4 digits but is never
    // put to the check, so leaving the option out remains valid.
    app.add_option("--pin", o.pin, "SIM PIN; when given the SIM starts locked")->check(kSecretCode);
    app.add_option("--puk", o.puk, "SIM PUK")->check(kSecretCode)->capture_default_str();
    app.add_option("--pin-tries", o.pinTries, "wrong PINs before the PUK is needed")
        ->check(CLI::Range(1, 99))
        ->capture_default_str();
    app.add_flag("--need-puk", o.startWithPuk, "the SIM starts blocked, asking for the PUK");
}

// Both sizes start at 1, so the command line cannot ask for a store or a phonebook without places.
void AddStoreOptions(CLI::App& app, SimOptions& o) {
    app.add_option("--store-size", o.storeSize, "places in each message store")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--first-index", o.firstIndex, "index of the first place of a store")
        ->check(CLI::Range(0, 1))
        ->capture_default_str();
    app.add_option("--phonebook-size", o.phonebookSize, "places in each phonebook")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
}

void AddLineOptions(CLI::App& app, SimOptions& o) {
    // A bool bound as an option and not as a flag, so it takes a value: the default is already
    // true, and "--echo false" turns it off.
    app.add_option("--echo", o.echo, "command echo at start (ATE1)")->capture_default_str();
    // Ten bits per byte is the cost of a serial frame with start and stop bits, so 9600 gives 960
    // bytes per second.
    app.add_option("--baud", o.baud, "pace the output at N/10 bytes per second (0: no pacing)")
        ->check(CLI::Range(0, 4000000));
    // SimServer adds this to answers; echoed and pushed bytes are queued without it. The upper
    // bound is ten minutes.
    app.add_option("--delay", o.delayMs, "milliseconds before every answer")
        ->check(CLI::Range(0, 600000));
}

void AddFaultOptions(CLI::App& app, SimOptions& o) {
    app.add_option("--fail-submits", o.failSubmits, "the first N submissions fail with +CMS ERROR")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--fail-code", o.failCode, "the +CMS ERROR code of a failed submission")
        ->check(CLI::Range(0, 511))
        ->capture_default_str();
    app.add_flag("--no-prompt", o.noPrompt, "AT+CMGS never shows the \"> \" prompt");
    app.add_option("--hangup-after", o.hangupAfter,
                   "close the line and end after answering N command lines")
        ->check(CLI::NonNegativeNumber);
    // The range starts at 1 because 0, the struct's default, means that the sim ends; leaving the
    // option out selects that. Run() reads the value after a hang-up, so it needs --hangup-after
    // to matter there.
    app.add_option("--replug-after", o.replugAfterMs,
                   "after the hang-up, wait N ms, then serve on a new pty at the same link as a "
                   "restarted device, instead of ending")
        ->check(CLI::Range(1, 600000));
    // The text is kept whole with its separators; nothing is split or checked at this point.
    app.add_option("--restart-announce", o.restartAnnouncement,
                   "lines the device prints by itself after a restart (a \"restart\" request or "
                   "a replug), separated by '|', e.g. \"RDY|+CFUN: 1|+CPIN: READY|SMS Ready\"");
    app.add_flag("--no-text-mode", o.noTextMode, "AT+CMGF=1 is rejected");
    app.add_flag("--pin-unquoted", o.pinUnquoted, "AT+CPIN takes the PIN only without quotes");
    app.add_flag("--no-smsc-in-pdu", o.noSmscInPdu,
                 "PDUs are sent and listed without the service-centre part");
}

void AddReportOptions(CLI::App& app, SimOptions& o) {
    // The status fills one octet of the report. Octet() in status_report.cpp keeps the low eight
    // bits, so without this range 256 would go out as 00, which means delivered.
    app.add_option("--report-status", o.reportStatus,
                   "TP-ST of the status reports the network sends (0 delivered, 64 and up "
                   "failed)")
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    app.add_option("--report-delay", o.reportDelayMs,
                   "milliseconds from a submission that asks for a status report to the report")
        ->check(CLI::Range(0, 600000))
        ->capture_default_str();
    app.add_option("--cnmi-ds", o.cnmiDs,
                   "the <ds> values AT+CNMI offers, as AT+CNMI=? lists them: \"0\" (reports "
                   "are stored and listed), \"0,2\", \"0-2\"")
        ->check([](const std::string& list) {
            // Tests the characters, not the syntax: "0,2" and "0-2" pass, "0 2" does not.
            // Emptiness needs its own test, since an empty text holds no wrong character.
            return list.find_first_not_of("0123456789,-") == std::string::npos && !list.empty()
                       ? std::string()
                       : std::string("values and ranges such as 0,2 or 0-2 expected");
        })
        ->capture_default_str();
}

void AddShapeOptions(CLI::App& app, SimOptions& o) {
    app.add_flag("--cmgl-blank-line", o.cmglBlankLine,
                 "a blank line between text-mode listing records");
    app.add_flag("--quoted-cpin", o.quotedCpin, "+CPIN: \"SIM PIN\" with quotes");
    app.add_flag("--cops-act", o.copsWithAct, "+COPS? answer ends with the access technology");
    app.add_flag("--no-colon-blank", o.noColonBlank, "no blank after the colon (+CSQ:21,99)");
    app.add_flag("--id-prefix", o.idPrefix, "identification answers carry +CGMI: and its kin");
}

}  // namespace

// The order of the calls sets the order of the options in the help. Names must be unique across
// all groups, as CLI11 throws when a name is registered twice.
void AddSimOptions(CLI::App& app, SimOptions& options) {
    AddFileOptions(app, options);
    AddIdentityOptions(app, options);
    AddSimCardOptions(app, options);
    AddStoreOptions(app, options);
    AddLineOptions(app, options);
    AddFaultOptions(app, options);
    AddReportOptions(app, options);
    AddShapeOptions(app, options);
}

}  // namespace revovu::sim
