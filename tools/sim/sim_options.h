// Everything that shapes the simulated device: its identity, its SIM, its stores, the quirks of
// real devices it reproduces and the faults it injects.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace revovu::sim {

struct SimOptions {
    std::string link;
    std::string recordFile;
    std::string controlSocket;
    std::string inboxFile;
    std::string phonebookFile;

    // Identity and network.
    std::string manufacturer = "Revovu";
    std::string model = "RS-100";
    std::string revision = "1.0.0";
    std::string imei = "490154203237518";
    std::string imsi = "001010123456789";
    std::string operatorName = "Revovu Net";
    int signal = 21;
    std::string ownNumber = "+491701234567";
    std::string serviceCentre = "+491710760000";

    // SIM card.
    std::string pin;  // empty: no PIN asked
    std::string puk = "12345678";
    int pinTries = 3;
    int pukTries = 10;
    bool startWithPuk = false;

    // Stores.
    int storeSize = 30;
    int firstIndex = 1;
    int phonebookSize = 250;

    // Line behaviour.
    bool echo = true;
    int baud = 0;     // 0: no pacing
    int delayMs = 0;  // before every answer

    // Faults.
    int failSubmits = 0;
    int failCode = 500;
    bool noPrompt = false;
    int hangupAfter = 0;              // 0: never
    int replugAfterMs = 0;            // after the hang-up; 0: the sim ends instead
    std::string restartAnnouncement;  // lines separated by '|', pushed after every restart
    bool noTextMode = false;
    bool pinUnquoted = false;
    bool noSmscInPdu = false;

    // Status reports the network sends for submissions that ask for one.
    int reportStatus = 0;  // TP-ST: 0 delivered
    int reportDelayMs = 0;
    std::string cnmiDs = "0-2";  // the <ds> values AT+CNMI offers, as AT+CNMI=? lists them

    // Shapes of real devices.
    bool cmglBlankLine = false;
    bool quotedCpin = false;
    bool copsWithAct = false;
    bool noColonBlank = false;
    bool idPrefix = false;
};

void AddSimOptions(CLI::App& app, SimOptions& options);

}  // namespace revovu::sim
