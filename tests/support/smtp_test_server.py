#!/usr/bin/python3
# A mail server for tests, on 127.0.0.1 only.
# usage: smtp_test_server.py PORT OUTDIR [--starttls CERT KEY | --smtps CERT KEY] [--user U --password P]
#        [--no-starttls-offer]
# Every mail is written to OUTDIR as NNNN.eml plus NNNN.env (from=, to=, auth=); every
# AUTH attempt and MAIL command is noted in OUTDIR/commands.log (never a password).
# Some addresses are refused as real servers refuse them: a sender starting "fremd"
# (553, not the login's), a recipient starting "unbekannt" (550), and the message
# after DATA when a recipient starts "zu-gross" (552), "abgelehnt" (554), "spaeter" (451,
# a passing fault) or "postfach-voll" (452, out of room for now).
import argparse, itertools, pathlib, signal, ssl
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument("port", type=int)
ap.add_argument("outdir")
g = ap.add_mutually_exclusive_group()
g.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
g.add_argument("--smtps", nargs=2, metavar=("CERT", "KEY"))
ap.add_argument("--user", default="tester")
ap.add_argument("--password", default="secret")
a = ap.parse_args()
out = pathlib.Path(a.outdir)
out.mkdir(parents=True, exist_ok=True)
counter = itertools.count(1)


def note(line):
    with open(out / "commands.log", "a") as log:
        log.write(line + "\n")


class Handler:
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        note("MAIL")
        if address.startswith("fremd"):
            return f"553 5.7.1 <{address}>: Sender address rejected: not owned by user {a.user}"
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("unbekannt"):
            return f"550 5.1.1 <{address}>: Recipient address rejected: User unknown"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        for address in envelope.rcpt_tos:
            if address.startswith("zu-gross"):
                return "552 5.3.4 Message size exceeds fixed limit"
            if address.startswith("abgelehnt"):
                return "554 5.7.1 Message refused"
            if address.startswith("spaeter"):
                return "451 4.3.0 Temporary failure, try again later"
            if address.startswith("postfach-voll"):
                return "452 4.2.2 Mailbox full"
        n = next(counter)
        (out / f"{n:04d}.eml").write_bytes(envelope.original_content or envelope.content)
        (out / f"{n:04d}.env").write_text(
            f"from={envelope.mail_from}\nto={','.join(envelope.rcpt_tos)}\nauth={session.authenticated}\n")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    note("AUTH")
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user
          and auth_data.password.decode() == a.password)
    return AuthResult(success=ok, handled=False)


kw = dict(hostname="127.0.0.1", port=a.port, authenticator=authenticator, auth_require_tls=False)
if a.starttls or a.smtps:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(*(a.starttls or a.smtps))
    if a.starttls:
        kw.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
    else:
        kw.update(ssl_context=ctx)
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
c = Controller(Handler(), **kw)
c.start()
print(f"listening on 127.0.0.1:{a.port}", flush=True)
signal.sigwait({signal.SIGTERM, signal.SIGINT})
c.stop()
