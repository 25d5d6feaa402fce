"""python-gammu joins the parts of a concatenated message, as a receiving phone would.

Reads one JSON request on stdin and writes one JSON answer on stdout.
  {"link": [{"pdu": HEX, "smsc": BOOL}, ...]}
    ->  {"messages": [{"parts": N, "id": ID, "text": TEXT}, ...]} or {"error": TEXT}
Every PDU goes through DecodePDU, the messages through LinkSMS (which groups parts by their
concatenation header and puts them in order), and each group through DecodeSMS.
"""
import json
import sys

import gammu


def link(requests):
    decoded = [[gammu.DecodePDU(bytes.fromhex(r["pdu"]), r["smsc"])] for r in requests]
    messages = []
    for group in gammu.LinkSMS(decoded):
        info = gammu.DecodeSMS(group)
        if info is None:  # a message of one part: its own text
            messages.append({"parts": 1, "id": "", "text": group[0]["Text"]})
            continue
        text = "".join(entry["Buffer"] or "" for entry in info["Entries"])
        messages.append({"parts": len(group), "id": info["Entries"][0]["ID"], "text": text})
    return messages


def write(answer):
    """The answer as UTF-8 JSON; a lone surrogate gammu may read past a text's end becomes "?"
    rather than make the whole answer unreadable."""
    sys.stdout.buffer.write(json.dumps(answer, ensure_ascii=False).encode("utf-8", "replace"))


def main():
    request = json.load(sys.stdin)
    try:
        write({"messages": link(request["link"])})
    except gammu.GSMError as error:
        write({"error": str(error)})


if __name__ == "__main__":
    main()
