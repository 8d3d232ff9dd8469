#!/usr/bin/python3
# Reads a mail file with Python's own parser and prints what tests check, as JSON:
# the decoded headers, the text part and every attachment (name, type, base64 content).
import base64, email, json, sys
from email import policy

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=policy.default)
result = {"from": str(msg["From"]), "to": str(msg["To"]) if msg["To"] else "", "subject": str(msg["Subject"]),
          "bcc": msg["Bcc"] is not None, "date": msg["Date"] is not None, "messageId": msg["Message-ID"] is not None,
          "text": "", "attachments": [], "longestLine": max(len(l) for l in open(sys.argv[1], "rb").read().split(b"\r\n"))}
for part in msg.walk():
    if part.is_multipart():
        continue
    if part.get_content_disposition() == "attachment":
        result["attachments"].append({"name": part.get_filename(), "type": part.get_content_type(),
                                      "data": base64.b64encode(part.get_payload(decode=True)).decode()})
    elif part.get_content_type() == "text/plain":
        result["text"] = part.get_content()
print(json.dumps(result))
