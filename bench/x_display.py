"""A private Xvfb display and a watch for the first top-level window mapped on it."""

import os
import socket
import struct
import subprocess
import time

_CW_EVENT_MASK = 1 << 11
_SUBSTRUCTURE_NOTIFY = 1 << 19
_MAP_NOTIFY = 19
_ERROR = 0


class XDisplay:
    """Xvfb on a free display number, for one program alone."""

    def __init__(self, size="1280x1024"):
        read_end, write_end = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            self._server.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.socket_path = f"/tmp/.X11-unix/X{number}"
        self._tray = None

    def start_tray(self):
        """A system tray on the display, for programs that hide in one."""
        self._tray = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
             "200", "--height", "24"],
            env={**os.environ, "DISPLAY": self.name}, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        time.sleep(1)  # the tray's selection is taken before a program looks for it

    def stop(self):
        if self._tray:
            self._tray.terminate()
            self._tray.wait()
        self._server.terminate()
        self._server.wait()

    def map_watch(self):
        return MapWatch(self.socket_path)


class MapWatch:
    """Listens on the root window, from creation on, for a top-level window to be mapped."""

    def __init__(self, socket_path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(socket_path)
        # Little-endian client, protocol 11.0, no authorisation: Xvfb started without -auth.
        self._socket.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise RuntimeError("the X server refused the connection")
        setup = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        vendor_length = struct.unpack_from("<H", setup, 16)[0]
        format_count = setup[21]
        screens_at = 32 + (vendor_length + 3) // 4 * 4 + 8 * format_count
        root = struct.unpack_from("<I", setup, screens_at)[0]
        self._socket.sendall(
            struct.pack("<BxHIII", 2, 4, root, _CW_EVENT_MASK, _SUBSTRUCTURE_NOTIFY))

    def first_map(self, timeout_s):
        """Monotonic time at which the first top-level window was mapped."""
        self._socket.settimeout(timeout_s)
        try:
            while True:
                event = self._read(32)
                code = event[0] & 0x7F
                if code == _ERROR:
                    raise RuntimeError("the X server rejected the root window's event mask")
                override_redirect = event[12]
                if code == _MAP_NOTIFY and not override_redirect:
                    return time.monotonic()
        finally:
            self.close()

    def close(self):
        self._socket.close()

    def _read(self, size):
        data = b""
        while len(data) < size:
            chunk = self._socket.recv(size - len(data))
            if not chunk:
                raise RuntimeError("the X server closed the connection")
            data += chunk
        return data
