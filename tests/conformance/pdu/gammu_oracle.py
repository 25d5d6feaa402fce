"""An independent PDU codec for the conformance tests: python-gammu.

Reads one JSON request on stdin and writes one JSON answer on stdout.
  {"decode": [{"pdu": HEX, "smsc": BOOL}, ...]}  ->  [{fields...} or {"error": TEXT}, ...]
  {"encode": [{"layout": "Deliver"|"Submit", "number", "smsc", "text" or "hex", "coding",
               "class", "udh", "datetime", "sender"}, ...]}  ->  [{"pdu": HEX, "tpdu": HEX}, ...]
  {"link": [{"pdu": HEX, "smsc": BOOL}, ...]}  ->  [{"parts": N, "text": TEXT}, ...]: the
      messages gammu's LinkSMS makes of the PDUs, each read by DecodeSMS
  {"split": {"text", "unicode", "number"}}  ->  [{"pdu": HEX, "tpdu": HEX}, ...]: the SUBMITs
      of a long text as gammu's EncodeSMS cuts it into concatenated parts
For a status report gammu's "DateTime" is TP-SCTS and its "SMSCDateTime" TP-DT.
"sender" makes a DELIVER's originator an alphanumeric address: the name packed by gammu's GSM
7-bit encoder (the one it uses for message text, so extension characters go through the escape
code), since gammu writes an alphanumeric "number" in ASCII septets.
"""
import datetime
import json
import sys

import gammu


def decoded_fields(message):
    eight_bit = message["Coding"] == "8bit"
    udh = message["UDH"]
    stamp = message["DateTime"]
    return {
        "type": message["Type"],
        "number": message["Number"],
        "smsc": message["SMSC"]["Number"],
        "coding": message["Coding"],
        "class": message["Class"],
        "text": message["Text"].hex().upper() if eight_bit else message["Text"],
        "udh": udh["Text"].hex().upper(),
        "validity": message["SMSC"].get("Validity", ""),
        "datetime": stamp.isoformat() if stamp else None,
        "smsc_datetime": iso_or_none(message.get("SMSCDateTime")),
        "udh_type": udh["Type"],
        "udh_id8": udh["ID8bit"],
        "udh_id16": udh["ID16bit"],
        "udh_part": udh["PartNumber"],
        "udh_parts": udh["AllParts"],
        "delivery_status": message["DeliveryStatus"],
        "message_reference": message["MessageReference"],
    }


def iso_or_none(stamp):
    return stamp.isoformat() if stamp else None


def decode(requests):
    answers = []
    for request in requests:
        try:
            message = gammu.DecodePDU(bytes.fromhex(request["pdu"]), request["smsc"])
            answers.append(decoded_fields(message))
        except gammu.GSMError as error:
            answers.append({"error": str(error)})
    return answers


def message_for(case):
    coding = case.get("coding", "Default_No_Compression")
    text = bytes.fromhex(case["hex"]) if coding == "8bit" else case["text"]
    udh = bytes.fromhex(case.get("udh", ""))
    return {
        "Number": case.get("number", "1"),
        "Text": text,
        "SMSC": {"Location": 0, "Number": case.get("smsc", ""), "Validity": "1440M"},
        "Coding": coding,
        "Class": case.get("class", -1),
        "DateTime": datetime.datetime.fromisoformat(case.get("datetime", "2021-06-30T12:34:56")),
        "SMSCDateTime": datetime.datetime(2021, 6, 30, 12, 34, 56),
        "Type": case["layout"],
        "UDH": {"Type": "UserUDH" if udh else "NoUDH", "Text": udh},
        "Folder": 1, "InboxFolder": 0, "Memory": "", "Location": 0, "Name": "",
        "State": "Read", "DeliveryStatus": 0, "ReplyViaSameSMSC": 0, "MessageReference": 0,
        "ReplaceMessage": 0, "RejectDuplicates": 0, "Length": len(text),
    }


def address_end(tpdu, start):
    """Where the address field that starts at start ends (its length counts semi-octets)."""
    semi_octets = int(tpdu[start:start + 2], 16)
    return start + 4 + semi_octets + semi_octets % 2


def alphanumeric_originator(name):
    """The originator field of a sender name: type D0, the name as packed 7-bit user data."""
    tpdu = gammu.EncodePDU(message_for({"layout": "Deliver", "text": name}), "Deliver").hex()
    tpdu = tpdu.upper()[2 + 2 * int(tpdu[0:2], 16):]
    rest = tpdu[address_end(tpdu, 2):]  # TP-PID, TP-DCS, TP-SCTS, TP-UDL, TP-UD
    septets = int(rest[18:20], 16)
    return "%02XD0" % ((septets * 7 + 3) // 4) + rest[20:]


def encode(cases):
    answers = []
    for case in cases:
        pdu = gammu.EncodePDU(message_for(case), case["layout"]).hex().upper()
        tpdu_start = 2 + 2 * int(pdu[0:2], 16)
        if "sender" in case:
            originator = tpdu_start + 2  # after the first octet
            pdu = (pdu[:originator] + alphanumeric_originator(case["sender"]) +
                   pdu[address_end(pdu, originator):])
        answers.append({"pdu": pdu, "tpdu": pdu[tpdu_start:]})
    return answers


def link(requests):
    messages = [[gammu.DecodePDU(bytes.fromhex(r["pdu"]), r["smsc"])] for r in requests]
    answers = []
    for linked in gammu.LinkSMS(messages):
        entries = gammu.DecodeSMS(linked)["Entries"] if len(linked) > 1 else []
        text = entries[0]["Buffer"] if entries else linked[0]["Text"]
        answers.append({"parts": len(linked), "text": text})
    return answers


def split(case):
    entry = {"ID": "ConcatenatedTextLong", "Buffer": case["text"]}
    parts = gammu.EncodeSMS({"Class": -1, "Unicode": case["unicode"], "Entries": [entry]})
    answers = []
    for part in parts:
        part["Number"] = case["number"]
        part["SMSC"] = {"Location": 0, "Number": "", "Validity": "1440M"}
        pdu = gammu.EncodePDU(part, "Submit").hex().upper()
        answers.append({"pdu": pdu, "tpdu": pdu[2 + 2 * int(pdu[0:2], 16):]})
    return answers


def write(answer):
    """The answer as UTF-8 JSON. gammu 1.42 decodes some texts full of extension characters
    past their end, and what it reads there may hold a lone surrogate, which JSON cannot carry:
    such a character becomes "?" rather than make the whole answer unreadable."""
    text = json.dumps(answer, ensure_ascii=False)
    sys.stdout.buffer.write(text.encode("utf-8", "replace"))


def main():
    request = json.load(sys.stdin)
    if "decode" in request:
        answer = decode(request["decode"])
    elif "link" in request:
        answer = link(request["link"])
    elif "split" in request:
        answer = split(request["split"])
    else:
        answer = encode(request["encode"])
    write(answer)


if __name__ == "__main__":
    main()
