#!/usr/bin/env python3
"""The FTP server the publishing tests talk to: pyftpdlib on a free loopback
port, one user with a password and a home folder, and a reader who may
only look. With --tls it speaks explicit TLS (AUTH TLS on the same port),
with a throwaway certificate made here for --cert-name, written with its
key into --cert-dir for the test to trust (or not).

The port it listens on is written to --port-file once it accepts.
"""
import argparse
import datetime
import ipaddress
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(cert_dir, name):
    """A self-signed certificate for `name` (an IP address or a host name),
    written as cert.pem and key.pem in `cert_dir`."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    try:
        alt = x509.IPAddress(ipaddress.ip_address(name))
    except ValueError:
        alt = x509.DNSName(name)
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder()
            .subject_name(subject).issuer_name(subject)
            .public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=7))
            .add_extension(x509.SubjectAlternativeName([alt]), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    os.makedirs(cert_dir, exist_ok=True)
    with open(os.path.join(cert_dir, "cert.pem"), "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(cert_dir, "key.pem"), "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM,
                                  serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))


def folder_size(root):
    return sum(os.path.getsize(os.path.join(folder, name))
               for folder, _, names in os.walk(root) for name in names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certificate-only", action="store_true",
                        help="only make a certificate for --cert-name in --cert-dir")
    parser.add_argument("--home")
    parser.add_argument("--user", default="web")
    parser.add_argument("--password")
    parser.add_argument("--port-file")
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--cert-dir")
    parser.add_argument("--cert-name", default="127.0.0.1")
    parser.add_argument("--quota", type=int, default=0,
                        help="refuse uploads (552) once the home holds this many bytes")
    args = parser.parse_args()
    if args.certificate_only:
        make_certificate(args.cert_dir, args.cert_name)
        return 0

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    authorizer.add_user("reader", args.password, args.home, perm="elr")

    base = TLS_FTPHandler if args.tls else FTPHandler

    class Handler(base):
        def ftp_STOR(self, file, mode="w"):
            if args.quota and folder_size(args.home) >= args.quota:
                self.respond("552 Requested file action aborted: exceeded storage allocation.")
                return None
            return super().ftp_STOR(file, mode)

    class DataHandler(TLS_DTPHandler):
        # A client may start TLS on a data connection before it sends the
        # command that uses it (libcurl does): the handshake is read then,
        # where pyftpdlib would take the early bytes for a closed channel.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()

    Handler.authorizer = authorizer
    Handler.banner = "brindlemark test server"
    Handler.auth_failed_timeout = 0.01  # no long pause after a wrong password
    if args.tls:
        make_certificate(args.cert_dir, args.cert_name)
        Handler.certfile = os.path.join(args.cert_dir, "cert.pem")
        Handler.keyfile = os.path.join(args.cert_dir, "key.pem")
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        # Clients resume the control connection's TLS session on the data
        # connections, as servers commonly require: OpenSSL lets a server
        # resume only with a session id context.
        from OpenSSL import SSL
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.use_certificate_chain_file(Handler.certfile)
        context.use_privatekey_file(Handler.keyfile)
        context.set_session_id(b"brindlemark-test")
        Handler.ssl_context = context
        Handler.dtp_handler = DataHandler

    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    partial = args.port_file + ".part"
    with open(partial, "w") as f:
        f.write(str(port))
    os.rename(partial, args.port_file)
    try:
        # Scheduled work (a data channel closed, a reply sent after it) runs
        # between polls: a short poll keeps it from waiting for the next event.
        server.serve_forever(timeout=0.01, handle_exit=False)
    except KeyboardInterrupt:
        pass
    finally:
        server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
