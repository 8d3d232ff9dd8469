#!/usr/bin/python3
# A stand-in for the Dropbox service on 127.0.0.1, over HTTPS.
# usage: dropbox_test_server.py CERT KEY ROUTES LOG
# ROUTES is a JSON file read at every request: {"METHOD /path": {"status": 200,
# "body": "...", "headers": {"Name": "value"}}}; a request without a route gets 404.
# Every request is appended to LOG as one JSON line (method, path, query, body,
# content type). Prints "listening on PORT" once it accepts connections.
import http.server, json, ssl, sys, urllib.parse

cert, key, routes_file, log_file = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8") if length else ""
        with open(log_file, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": self.command, "path": url.path,
                                  "query": urllib.parse.parse_qs(url.query, keep_blank_values=True),
                                  "body": body, "form": urllib.parse.parse_qs(body, keep_blank_values=True),
                                  "contentType": self.headers.get("Content-Type") or ""}) + "\n")
        with open(routes_file, encoding="utf-8") as f:
            routes = json.load(f)
        route = routes.get(self.command + " " + url.path, {"status": 404, "body": "not found"})
        data = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = handle_any
    do_POST = handle_any

    def log_message(self, format, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("listening on %d" % server.server_address[1], flush=True)
server.serve_forever()
