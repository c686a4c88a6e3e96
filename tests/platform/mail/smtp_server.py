#!/usr/bin/python3
"""Loopback SMTP server for the mail tests.

Listens on 127.0.0.1 on an ephemeral port, prints "PORT <n>" once it listens, and appends one
JSON line per event (auth attempt, message, dropped transfer) to the record file. Messages are
recorded raw and as decoded MIME parts, so the tests compare bytes decoded by an independent
implementation.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import hashlib
import hmac
import json
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def b64(data):
    return base64.b64encode(data or b"").decode("ascii")


class Recorder:
    def __init__(self, path):
        self.path = path

    def write(self, event):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(event) + "\n")
            f.flush()


def is_tls(server):
    if server._tls_protocol is not None:
        return True
    transport = server.transport
    return transport is not None and transport.get_extra_info("ssl_object") is not None


class Handler:
    def __init__(self, recorder, user, password):
        self.recorder = recorder
        self.user = user
        self.password = password

    async def auth_CRAM__MD5(self, server, args):
        challenge = b"<1896.697170952@mail.test>"
        response = await server.challenge_auth(challenge)
        if response is None or not isinstance(response, bytes):
            return AuthResult(success=False, handled=False)
        login, _, digest = response.decode("latin-1").rpartition(" ")
        expected = hmac.new(self.password.encode(), challenge, hashlib.md5).hexdigest()
        ok = login == self.user and hmac.compare_digest(digest, expected)
        self.recorder.write({"event": "auth", "mechanism": "CRAM-MD5", "login": login,
                             "success": ok, "tls": is_tls(server)})
        return AuthResult(success=ok, handled=False, auth_data=login)

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("latin-1")
        ok = login == self.user and auth_data.password.decode("latin-1") == self.password
        self.recorder.write({"event": "auth", "mechanism": mechanism, "login": login,
                             "success": ok, "tls": is_tls(server)})
        return AuthResult(success=ok, handled=False, auth_data=login)

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        headers = [[name, str(value)] for name, value in message.items()]
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            parts.append({
                "type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "filename": part.get_filename(),
                "cte": str(part.get("Content-Transfer-Encoding", "")),
                "disposition": part.get_content_disposition(),
                "data": b64(part.get_payload(decode=True)),
            })
        self.recorder.write({
            "event": "message",
            "helo": session.host_name,
            "esmtp": bool(session.extended_smtp),
            "tls": is_tls(server),
            "login": session.auth_data if session.authenticated else None,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "raw": b64(raw),
            "headers": headers,
            "parts": parts,
        })
        return "250 OK queued"


class DroppingSMTP(SMTP):
    """Closes the connection after the first line of the message."""

    async def smtp_DATA(self, arg):
        if not self.envelope.rcpt_tos:
            await self.push("503 Error: need RCPT command")
            return
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        await self._reader.readuntil(b"\r\n")
        self.event_handler.recorder.write({"event": "dropped"})
        self.transport.close()


class TricklingSMTP(SMTP):
    """Sends every reply one byte at a time, a pause between the bytes."""

    async def push(self, status):
        response = (status if isinstance(status, bytes) else status.encode("ascii")) + b"\r\n"
        for i in range(len(response)):
            self._writer.write(response[i:i + 1])
            await self._writer.drain()
            await asyncio.sleep(0.1)


class QuitIgnoringSMTP(SMTP):
    """Takes the message as usual but never answers QUIT, nor closes."""

    async def smtp_QUIT(self, arg):
        self.event_handler.recorder.write({"event": "quit-ignored"})


class Silent(asyncio.Protocol):
    """Takes the connection and never says a word."""

    def connection_made(self, transport):
        self.transport = transport


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--auth-require-tls", action="store_true")
    parser.add_argument("--drop-during-data", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--trickle", action="store_true")
    parser.add_argument("--ignore-quit", action="store_true")
    args = parser.parse_args()

    recorder = Recorder(args.record)
    handler = Handler(recorder, args.user, args.password)
    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    smtp_class = SMTP
    if args.drop_during_data:
        smtp_class = DroppingSMTP
    elif args.trickle:
        smtp_class = TricklingSMTP
    elif args.ignore_quit:
        smtp_class = QuitIgnoringSMTP

    def factory():
        if args.silent:
            return Silent()
        return smtp_class(
            handler,
            hostname="mail.test",
            tls_context=None if args.implicit_tls else context,
            require_starttls=False,
            auth_require_tls=args.auth_require_tls and not args.implicit_tls,
            authenticator=handler.authenticate,
            loop=loop,
        )

    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=context if args.implicit_tls else None))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
