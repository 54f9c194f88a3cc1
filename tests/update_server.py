#!/usr/bin/env python3
"""A version endpoint on the loopback interface for the update check's tests.

    update_server.py <folder>

Listens on 127.0.0.1 on ports the system picks: plain HTTP, HTTPS with a self-signed
certificate that openssl makes in <folder> (0 when openssl is missing), and a port that accepts
connections and never answers. Once listening it writes "<http> <https> <silent>" to
<folder>/ports; every request and connection event is appended to <folder>/requests.log as one
line ("GET /newer", "TLS ACCEPT", "CLOSED /stall", ...). It ends when its parent does, or after
ten minutes.
"""
import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

folder = sys.argv[1]
log_lock = threading.Lock()


def log(line):
    with log_lock:
        with open(os.path.join(folder, "requests.log"), "a") as f:
            f.write(line + "\n")


def wait_for_close(conn, seconds=60):
    """Reads until the client closes the connection (or the time is up)."""
    end = time.time() + seconds
    while time.time() < end:
        readable, _, _ = select.select([conn], [], [], 0.2)
        if readable:
            try:
                if not conn.recv(4096):
                    return True
            except OSError:
                return True
    return False


class Handler(http.server.BaseHTTPRequestHandler):
    tls = False

    def log_message(self, *args):
        pass

    def base(self):
        host, port = self.server.server_address[:2]
        return ("https" if self.tls else "http") + "://127.0.0.1:%d" % port

    def answer(self, status, body, headers=()):
        data = body.encode("utf-8")
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def document(self, version, url):
        self.answer(200, json.dumps({"version": version, "url": url}))

    def redirect(self, location):
        self.answer(302, "", [("Location", location)])

    def do_GET(self):
        log(("TLS " if self.tls else "") + "GET " + self.path)
        base, path = self.base(), self.path
        if path == "/good":
            self.document("1.0.0", base + "/download/1.0.0")
        elif path == "/newer":
            self.document("1.2.0", base + "/download/1.2.0")
        elif path == "/badversion":
            self.document("1.0.1b", base + "/download/1.0.1b")
        elif path == "/offsite":
            self.document("1.2.0", "https://elsewhere.example/pindrel")
        elif path == "/quote":
            self.document("1.2.0", base + '/download/1.2.0"&x')
        elif path == "/semicolon":
            self.document("1.2.0", base + "/download/1.2.0;x")
        elif path == "/huge":
            self.answer(200, json.dumps({"version": "1.2.0", "url": base + "/download/1.2.0"}) + " " * 70000)
        elif path == "/notjson":
            self.answer(200, "not json")
        elif path == "/tohost":
            port = self.server.server_address[1]
            self.redirect("http://localhost:%d/newer" % port)
        elif path.startswith("/chain/"):
            n = int(path[len("/chain/"):])
            if n > 0:
                self.redirect("/chain/%d" % (n - 1))
            else:
                self.document("1.2.0", base + "/download/1.2.0")
        elif path == "/stall":
            # Headers, then silence until the client gives up.
            self.send_response(200)
            self.send_header("Content-Length", "64")
            self.end_headers()
            self.wfile.flush()
            if wait_for_close(self.connection):
                log("CLOSED /stall")
            self.close_connection = True
        else:
            self.answer(404, "{}")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class TlsServer(Server):
    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        conn, address = self.socket.accept()
        log("TLS ACCEPT")
        conn.settimeout(10)
        try:
            return self.context.wrap_socket(conn, server_side=True), address
        except (ssl.SSLError, OSError):
            log("TLS REFUSED")
            conn.close()
            raise


class TlsHandler(Handler):
    tls = True


def serve_silent(listener):
    """Accepts and never answers; logs when the client closes."""
    while True:
        conn, _ = listener.accept()
        log("ACCEPT silent")

        def hold(c=conn):
            if wait_for_close(c):
                log("CLOSED silent")
            c.close()

        threading.Thread(target=hold, daemon=True).start()


def make_tls_server():
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        return None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return TlsServer(("127.0.0.1", 0), TlsHandler, context)


def main():
    parent = os.getppid()
    plain = Server(("127.0.0.1", 0), Handler)
    tls = make_tls_server()
    silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)

    for server in [plain, tls]:
        if server is not None:
            threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Thread(target=serve_silent, args=(silent,), daemon=True).start()

    ports = "%d %d %d\n" % (plain.server_address[1], tls.server_address[1] if tls else 0, silent.getsockname()[1])
    with open(os.path.join(folder, "ports.tmp"), "w") as f:
        f.write(ports)
    os.replace(os.path.join(folder, "ports.tmp"), os.path.join(folder, "ports"))

    end = time.time() + 600
    while time.time() < end and os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


if __name__ == "__main__":
    main()
