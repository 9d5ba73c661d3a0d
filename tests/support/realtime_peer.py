#!/usr/bin/python3
"""A scripted realtime WebSocket peer over TLS, for the voice tests.

Usage: realtime_peer.py --cert PEM --key PEM [--host 127.0.0.1]
Reads one JSON scenario from standard input, {"steps": [...]}, then prints
{"listening": PORT} and plays the steps to each connection in order:
  {"await": TYPE}         read until a text message of that "type" arrives
  {"send": VALUE}         a text frame: a string as it stands, else compact JSON
  {"audio": N}            an audio delta of N PCM bytes (byte i is i % 251)
  {"long_delta": N}       an audio delta of N "A" characters
  {"binary": TEXT}        a binary frame
  {"ping": TEXT}          a ping frame
  {"close": CODE}         a close frame, then the end
  {"refuse": STATUS}      (first step only) the handshake is answered with STATUS
What it received goes to standard output as JSON lines: {"path", "headers"}
per connection, {"text"} or {"binary"} per message, and {"closed": CODE,
"close_frame": BOOL} at the end (1006 and false: the peer just dropped).
"""

import argparse
import asyncio
import base64
import json
from http import HTTPStatus
import ssl
import sys

import websockets


def emit(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def record(message):
    if isinstance(message, str):
        emit({"text": message})
    else:
        emit({"binary": len(message)})


def delta(text):
    return json.dumps({"type": "response.output_audio.delta", "delta": text})


async def play(ws, steps):
    for step in steps:
        if "await" in step:
            while True:
                message = await ws.recv()
                record(message)
                try:
                    if isinstance(message, str) and json.loads(message).get("type") == step["await"]:
                        break
                except (ValueError, AttributeError):
                    pass
        elif "send" in step:
            value = step["send"]
            await ws.send(value if isinstance(value, str) else json.dumps(value, separators=(",", ":")))
        elif "audio" in step:
            pcm = bytes(i % 251 for i in range(step["audio"]))
            await ws.send(delta(base64.b64encode(pcm).decode()))
        elif "long_delta" in step:
            await ws.send(delta("A" * step["long_delta"]))
        elif "binary" in step:
            await ws.send(step["binary"].encode())
        elif "ping" in step:
            await ws.ping(step["ping"].encode())
        elif "close" in step:
            await ws.close(step["close"])
            return


async def serve(ws, path, steps):
    emit({"path": path, "headers": [[name, value] for name, value in ws.request_headers.raw_items()]})
    try:
        await play(ws, steps)
        async for message in ws:
            record(message)
    except websockets.ConnectionClosed:
        pass
    emit({"closed": ws.close_code, "close_frame": ws.close_rcvd is not None})


def refusal(steps):
    """The handshake's answer when the first step refuses it."""
    async def process_request(path, headers):
        if steps and "refuse" in steps[0]:
            emit({"refused": path})
            return HTTPStatus(steps[0]["refuse"]), [], b"refused\n"
        return None
    return process_request


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()
    steps = json.loads(sys.stdin.read())["steps"]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    async with websockets.serve(lambda ws, path: serve(ws, path, steps), args.host, 0, ssl=context,
                                process_request=refusal(steps), compression=None, max_size=None, ping_interval=None) as server:
        emit({"listening": server.sockets[0].getsockname()[1]})
        await asyncio.Future()


if __name__ == "__main__":
    asyncio.run(main())
