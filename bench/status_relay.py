"""A loopback relay in front of the service that notes when one program asks for its status."""

import socket
import threading
import time

_STATUS_REQUEST = b"GET /status "


class StatusRelay:
    """Passes bytes both ways unchanged; counts the status requests that go through it."""

    def __init__(self, upstream_port):
        self._upstream_port = upstream_port
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.url = f"http://127.0.0.1:{self._listener.getsockname()[1]}"
        self._lock = threading.Lock()
        self._polls = 0
        self._last_poll = None
        threading.Thread(target=self._accept, daemon=True).start()

    def polls(self):
        with self._lock:
            return self._polls

    def since_last_poll(self):
        """Seconds since the latest status request, or None before the first."""
        with self._lock:
            return None if self._last_poll is None else time.monotonic() - self._last_poll

    def close(self):
        self._listener.close()

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            upstream = socket.create_connection(("127.0.0.1", self._upstream_port))
            threading.Thread(target=self._pass, args=(client, upstream, True), daemon=True).start()
            threading.Thread(target=self._pass, args=(upstream, client, False), daemon=True).start()

    def _pass(self, source, sink, asks):
        # Keeps the tail of the last chunk so that a request line split across two reads counts.
        tail = b""
        try:
            while chunk := source.recv(65536):
                if asks:
                    seen = tail + chunk
                    self._note(seen.count(_STATUS_REQUEST) - tail.count(_STATUS_REQUEST))
                    tail = seen[-len(_STATUS_REQUEST):]
                sink.sendall(chunk)
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def _note(self, requests):
        if requests:
            with self._lock:
                self._polls += requests
                self._last_poll = time.monotonic()
