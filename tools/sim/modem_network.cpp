// Signal, operator, registration, own number, battery.
#include "modem.h"

namespace revovu::sim {

// The level is the configured one, printed as it stands. The error rate is fixed at 99, which
// means not known.
Result Modem::OnSignal(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        r.Info("+CSQ", "(0-31,99),(0-7,99)");
        return Result::Ok();
    }
    if (c.form != CommandForm::Action) {
        return Result::Error();
    }
    r.Info("+CSQ", std::to_string(options_.signal) + ",99");
    return Result::Ok();
}

Result Modem::OnOperator(const AtCommand& c, Response& r) {
    const std::string& name = options_.operatorName;
    // The numeric operator name is taken from the front of the IMSI, three digits of country code
    // and two of network code: 001010123456789 gives 00101. A shorter IMSI gives what there is,
    // since substr from 0 does not throw.
    std::string numeric = options_.imsi.substr(0, 5);
    switch (c.form) {
        case CommandForm::Test:
            // An empty operator name stands for no network: the test form then lists none and
            // answers OK alone.
            if (!name.empty()) {
                r.Info("+COPS",
                       "(2,\"" + name + "\",\"" + name + "\",\"" + numeric + "\"),,(0-4),(0-2)");
            }
            return Result::Ok();
        case CommandForm::Query: {
            // Without a network only the mode is given, with no format or name after it.
            if (name.empty()) {
                r.Info("+COPS", "0");
                return Result::Ok();
            }
            std::string shown = operatorFormat_ == 2 ? numeric : name;
            // With format 2 and network code 00101 this builds 0,2,"00101", and copsWithAct
            // appends ",0". Formats 0 and 1 both show the same configured name.
            std::string answer = "0," + std::to_string(operatorFormat_) + ",\"" + shown + "\"";
            r.Info("+COPS", options_.copsWithAct ? answer + ",0" : answer);
            return Result::Ok();
        }
        case CommandForm::Set: {
            // Mode 0 (automatic) and 3 (set the format) are all a single-network device takes.
            auto values = NumberList(c.args, {0, operatorFormat_});
            // The current format is the default for the second value, so a lone mode passes the
            // range check. The check keeps operatorFormat_ within 0 to 2 for the query above.
            // Modes 1 and 2 are refused.
            if (!values || ((*values)[0] != 0 && (*values)[0] != 3) || (*values)[1] < 0 ||
                (*values)[1] > 2) {
                return Result::Cme(cme::kNotAllowed);
            }
            // The format is stored only if a second field was sent: "3,2" switches to numeric
            // names, while "0" answers OK and keeps the format as it is. Mode 0 with a format
            // stores it too.
            if (c.args.find(',') != std::string::npos) {
                operatorFormat_ = (*values)[1];
            }
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

// The set form stores the mode and the query reports it next to the status. The status is worked
// out on each query from the operator name, the same test OnOperator uses, so the two commands
// agree on whether there is a network.
Result Modem::OnRegistration(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test:
            r.Info("+CREG", "(0-2)");
            return Result::Ok();
        case CommandForm::Query: {
            // 07.07 7.2: 1 registered, home network; 0 not registered, not searching.
            int status = options_.operatorName.empty() ? 0 : 1;
            // With mode 2 set and an operator configured the answer is 2,1; without an operator it
            // is 2,0.
            r.Info("+CREG", std::to_string(registrationMode_) + "," + std::to_string(status));
            return Result::Ok();
        }
        case CommandForm::Set: {
            // "AT+CREG=" with nothing after the sign sets mode 0.
            auto mode = c.args.empty() ? std::optional<int>(0) : SingleNumber(c.args);
            if (!mode || *mode < 0 || *mode > 2) {
                return Result::Error();
            }
            registrationMode_ = *mode;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

Result Modem::OnOwnNumber(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        return Result::Ok();
    }
    if (c.form != CommandForm::Action) {
        return Result::Error();
    }
    // Without a configured number the answer is OK alone, with no +CNUM line.
    if (!options_.ownNumber.empty()) {
        // Type 145 marks an international number, 129 one of unknown kind. The leading + decides
        // and stays in the number shown. The comma in front of the number stands for an empty name
        // field.
        int type = options_.ownNumber.starts_with('+') ? 145 : 129;
        r.Info("+CNUM", ",\"" + options_.ownNumber + "\"," + std::to_string(type));
    }
    return Result::Ok();
}

// A constant answer that neither reads nor changes the state of the modem.
Result Modem::OnBattery(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        r.Info("+CBC", "(0-3),(0-100)");
        return Result::Ok();
    }
    if (c.form != CommandForm::Action) {
        return Result::Error();
    }
    r.Info("+CBC", "0,100");  // powered by the line, full
    return Result::Ok();
}

}  // namespace revovu::sim
