#!/usr/bin/env python3
"""A loopback relay in front of the print server that ends the server as soon as a document
starts to arrive, so that its client sees the server go away in the middle of a job.

Usage: vanishing_server.py SERVER_PORT SERVER_PID. Prints the relay's port, then relays until
it is stopped. Requests that carry no document pass through unchanged."""
import os
import select
import signal
import socket
import sys
import threading

server_port, server_pid = int(sys.argv[1]), int(sys.argv[2])
server_gone = threading.Event()
DOCUMENT_START = b"%PDF-"


def end_server():
    if not server_gone.is_set():
        server_gone.set()
        os.kill(server_pid, signal.SIGKILL)


def relay(client):
    try:
        upstream = socket.create_connection(("127.0.0.1", server_port))
    except OSError:
        client.close()
        return
    ends = {client: upstream, upstream: client}
    # The end of what the client sent before, in case the mark is split between two reads.
    sent_tail = b""
    try:
        while True:
            ready, _, _ = select.select(list(ends), [], [])
            for source in ready:
                data = source.recv(65536)
                if not data:
                    return
                if source is client:
                    if DOCUMENT_START in sent_tail + data:
                        end_server()
                        return
                    sent_tail = (sent_tail + data)[-len(DOCUMENT_START):]
                ends[source].sendall(data)
    except OSError:
        pass
    finally:
        client.close()
        upstream.close()


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=relay, args=(connection,), daemon=True).start()
