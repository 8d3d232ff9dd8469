#!/usr/bin/python3
# An FTP server for tests on 127.0.0.1 at a free port, which it prints as
# "listening on 127.0.0.1:PORT". Users: "tester"/"secret" may write,
# "leser"/"lesen" may only read; both in ROOT. --no-mlsd offers LIST only.
# Every command line the server receives is logged to LOG. --refuse-stor NAME REPLY
# answers an upload of a file called NAME with REPLY (as a full disk would).
import argparse, logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

ap = argparse.ArgumentParser()
ap.add_argument("root")
ap.add_argument("log")
ap.add_argument("--no-mlsd", action="store_true")
ap.add_argument("--refuse-stor", nargs=2, metavar=("NAME", "REPLY"))
a = ap.parse_args()

logging.basicConfig(filename=a.log, level=logging.DEBUG, format="%(message)s")
auth = DummyAuthorizer()
auth.add_user("tester", "secret", a.root, perm="elradfmwMT")
auth.add_user("leser", "lesen", a.root, perm="elr")


class Handler(FTPHandler):
    def ftp_STOR(self, file, mode="w"):
        if a.refuse_stor and os.path.basename(file) == a.refuse_stor[0]:
            self.respond(a.refuse_stor[1])
            return
        return FTPHandler.ftp_STOR(self, file, mode)


Handler.authorizer = auth
Handler.passive_ports = range(50000, 59999)
Handler.auth_failed_timeout = 0.1
if a.no_mlsd:
    Handler.proto_cmds = dict(FTPHandler.proto_cmds)
    for cmd in ("MLSD", "MLST"):
        Handler.proto_cmds.pop(cmd, None)

srv = FTPServer(("127.0.0.1", 0), Handler)
print("listening on 127.0.0.1:%d" % srv.address[1], flush=True)
srv.serve_forever()
