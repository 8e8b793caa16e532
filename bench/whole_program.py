#!/usr/bin/env python3
"""Tessil against the floor program, both whole and in one run: start-up, memory, CPU and
instructions per poll, each as the ratio Tessil / floor of the medians of a few copies."""

import argparse
import contextlib
import datetime
import json
import os
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
from dataclasses import dataclass
from pathlib import Path

from status_relay import StatusRelay
from x_display import XDisplay

POLL_S = 2.0  # Tessil's fixed poll interval; the floor keeps its default, the same
STEP_S = 0.1
SETTLE_POLLS = 5  # Tessil asks for more than its status around its first polls
ROOT = Path(__file__).resolve().parent.parent


def note(text):
    print(text, file=sys.stderr, flush=True)


def clean_environment(**settings):
    """This environment without the settings that would change how the programs run."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith(("VQTESSIL_", "TESSIL_", "QT_", "XDG_", "WAYLAND_"))}
    env.update(settings)
    return env


def wait_until(done, timeout_s, what, tick=None):
    deadline = time.monotonic() + timeout_s
    while not done():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        if tick:
            tick()
        time.sleep(STEP_S)


class DemoService:
    """The demo service, set up, with its own home folder; Control Mode lasts the whole run."""

    def __init__(self, path, home):
        self._log = open(home / "service.log", "w")
        self._process = subprocess.Popen(
            [str(path), "worker", "--control-port", "0", "--set-up", "--apply-ttl-s", "36000"],
            env=clean_environment(HOME=str(home)), stdout=subprocess.PIPE, stderr=self._log)
        announced = self._announcement()
        self.url = announced["url"]
        self.port = int(self.url.rsplit(":", 1)[1])
        self.token = announced["token"]

    def _announcement(self):
        with selectors.DefaultSelector() as watch:
            watch.register(self._process.stdout, selectors.EVENT_READ)
            if not watch.select(timeout=30):
                raise RuntimeError("the demo service did not announce itself")
        line = self._process.stdout.readline()
        if not line:
            raise RuntimeError("the demo service stopped before announcing itself")
        return json.loads(line)

    def set_control_mode(self, on):
        request = urllib.request.Request(
            self.url + ("/arm" if on else "/disarm"), data=b'{"by":"bench"}', method="POST",
            headers={"X-Tessil-Token": self.token, "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            answer = json.load(reply)
        if answer.get("arming", {}).get("mode") != ("APPLY" if on else "ADVISORY"):
            raise RuntimeError(f"the demo service did not switch Control Mode: {answer}")

    def stop(self):
        self._process.terminate()
        self._process.wait()
        self._log.close()


class CpuClock:
    """A process's CPU time in nanoseconds, threads that ended included as last seen."""

    def __init__(self, pid):
        self._tasks = Path(f"/proc/{pid}/task")
        self._seen = {}

    def sample(self):
        for task in self._tasks.iterdir():
            try:
                self._seen[task.name] = int((task / "schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                pass  # the thread ended between the listing and the read

    def total_ns(self):
        self.sample()
        return sum(self._seen.values())


class Run:
    """One running copy of a program, on its own display and behind its own relay, so that
    neither another window nor another program's polls change what it does."""

    def __init__(self, process, started, display, watch, relay, log, env):
        self.process = process
        self.env = env
        self.started = started  # monotonic
        self.display = display
        self.watch = watch
        self.relay = relay
        self.cpu = CpuClock(process.pid)
        self._log = log

    def memory_kib(self):
        fields = {}
        for line in Path(f"/proc/{self.process.pid}/smaps_rollup").read_text().splitlines()[1:]:
            name, value = line.split(":", 1)
            fields[name] = int(value.split()[0])
        return fields

    def stop(self):
        # Killed, not asked to quit: Tessil's quit would also stop the shared service.
        self.process.kill()
        self.process.wait()
        self.watch.close()
        self.display.stop()
        self.relay.close()
        self._log.close()


@dataclass(frozen=True)
class Program:
    name: str
    path: Path


class Bench:
    """Starts programs as Tessil finds a running service, each in a home folder of its own."""

    def __init__(self, service, scratch):
        self._service = service
        self._scratch = scratch
        self._cache = scratch / "cache"  # shared, so that only the first start fills it
        self._started = 0

    def start(self, program, wrapper=(), arguments=(), display_size="1280x1024", tray=False):
        self._started += 1
        home = self._scratch / f"{program.name}-{self._started}"
        runtime = home / "runtime"
        runtime.mkdir(parents=True)
        runtime.chmod(0o700)
        display = XDisplay(display_size)
        try:
            watch = display.map_watch()
            if tray:  # a tray to hide in, as on a desktop
                display.start_tray()
            relay = StatusRelay(self._service.port)
            env = clean_environment(
                DISPLAY=display.name, QT_QPA_PLATFORM="xcb", HOME=str(home),
                XDG_STATE_HOME=str(home / "state"), XDG_CONFIG_HOME=str(home / "config"),
                XDG_RUNTIME_DIR=str(runtime), XDG_CACHE_HOME=str(self._cache),
                VQTESSIL_CONTROL_URL=relay.url, VQTESSIL_CONTROL_TOKEN=self._service.token)
            log = open(home / "output.log", "w")
            started = time.monotonic()
            process = subprocess.Popen([*wrapper, str(program.path), *arguments], env=env,
                                       stdout=log, stderr=subprocess.STDOUT)
        except BaseException:
            display.stop()
            raise
        return Run(process, started, display, watch, relay, log, env)


class PollWindow:
    """A stretch of a run's polls, opened and closed halfway between two polls so that no poll
    is cut in two; `mark` takes the reading at each end."""

    def __init__(self, run, polls, mark):
        self._run = run
        self._polls = polls
        self._mark = mark
        self.ends = []  # (polls so far, reading) at the opening and at the closing

    def done(self):
        return len(self.ends) == 2

    def step(self):
        since = self._run.relay.since_last_poll()
        if self.done() or since is None or not POLL_S / 2 <= since < POLL_S * 0.75:
            return
        count = self._run.relay.polls()
        if not self.ends or count >= self.ends[0][0] + self._polls:
            self.ends.append((count, self._mark()))

    def polls(self):
        return self.ends[1][0] - self.ends[0][0]


def run_windows(windows, runs, polls):
    """Steps every window to its end, keeping the runs' CPU clocks up to date meanwhile."""
    def tick():
        for run in runs:
            run.cpu.sample()
        for window in windows:
            window.step()

    wait_until(lambda: all(window.done() for window in windows), 60 + 3 * POLL_S * polls,
               "the poll windows", tick)


def wait_for_polls(runs, polls, timeout_s):
    wait_until(lambda: all(run.relay.polls() >= polls for run in runs), timeout_s,
               f"{polls} polls from every program")


@contextlib.contextmanager
def control_mode(service, runs):
    """Control Mode from the second poll of every run that sees it to the end of the block: the
    first may still change what the window shows."""
    service.set_control_mode(True)
    try:
        counts = {run: run.relay.polls() for run in runs}
        wait_until(lambda: all(run.relay.polls() >= counts[run] + 2 for run in runs), 60,
                   "two polls in Control Mode")
        yield
    finally:
        service.set_control_mode(False)


def cpu_per_window(runs, polls):
    windows = {run: PollWindow(run, polls, run.cpu.total_ns) for run in runs}
    run_windows(list(windows.values()), runs, polls)
    return {run: (w.ends[1][1] - w.ends[0][1]) / 1e6 * polls / w.polls()
            for run, w in windows.items()}


def by_program(runs, reading):
    return {program: [reading(run) for run in copies] for program, copies in runs.items()}


def measure_start_up(bench, programs, repeats):
    """Wall time from starting a program to its first mapped window, one program at a time."""
    times = {program: [] for program in programs}
    for round_ in range(repeats + 1):  # the first round warms the disk and font caches
        for program in programs:
            run = bench.start(program)
            try:
                mapped = run.watch.first_map(timeout_s=60)
            except TimeoutError:
                raise RuntimeError(f"{program.name} showed no window within 60 s") from None
            finally:
                run.stop()
            if round_:
                times[program].append((mapped - run.started) * 1000)
    return times


def measure_steady(bench, service, programs, repeats, minutes, cpu_polls):
    """Every copy at once: CPU over unchanged polls, memory after `minutes`, CPU in Control
    Mode."""
    started = time.monotonic()
    runs = {program: [bench.start(program) for _ in range(repeats)] for program in programs}
    every = [run for copies in runs.values() for run in copies]
    try:
        wait_for_polls(every, SETTLE_POLLS, 60)
        note(f"CPU over {cpu_polls} unchanged polls")
        safe = cpu_per_window(every, cpu_polls)
        left = started + minutes * 60 - time.monotonic()
        note(f"memory after {minutes:g} min of polling ({max(left, 0):.0f} s to go)")
        wait_until(lambda: time.monotonic() >= started + minutes * 60, max(left, 0) + 10,
                   "the memory reading")
        memory = {run: run.memory_kib() for run in every}
        polled_min = (time.monotonic() - started) / 60
        with control_mode(service, every):
            note(f"CPU over {cpu_polls} Control Mode polls")
            control = cpu_per_window(every, cpu_polls)
    finally:
        for run in every:
            run.stop()
    return polled_min, {
        "rss": by_program(runs, lambda run: memory[run]["Rss"] / 1024),
        "pss": by_program(runs, lambda run: memory[run]["Pss"] / 1024),
        "private": by_program(runs, lambda run: memory[run]["Private_Dirty"] / 1024),
        "cpu_safe": by_program(runs, safe.get),
        "cpu_control": by_program(runs, control.get),
    }


class CallgrindRun:
    """A run under callgrind that dumps its counts once before its first window is mapped and
    whenever asked."""

    def __init__(self, bench, program, out_dir, index):
        self._out = out_dir / f"{program.name}-{index}.out"
        self.run = bench.start(program, wrapper=[
            "valgrind", "--tool=callgrind", f"--callgrind-out-file={self._out}",
            "--dump-before=xcb_map_window"])
        self._asked = []

    def dump(self):
        self._asked.append(subprocess.Popen(
            ["callgrind_control", "--dump", str(self.run.process.pid)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return len(self._asked)

    def settle(self):
        for asked in self._asked:
            if asked.wait(timeout=60) != 0:
                raise RuntimeError("callgrind_control could not reach a program")

    def parts(self):
        """(trigger, instructions) of every dump, in order."""
        found = []
        for path in self._out.parent.glob(self._out.name + ".*"):
            trigger, instructions = "", None
            for line in path.read_text(errors="replace").splitlines():
                if line.startswith("desc: Trigger:"):
                    trigger = line.split(":", 2)[2].strip()
                elif line.startswith("summary:"):
                    instructions = int(line.split()[1])
                    break
            found.append((int(path.suffix[1:]), trigger, instructions))
        return [(trigger, instructions) for _, trigger, instructions in sorted(found)]


def instructions_between(parts, opened, closed):
    """Instructions between the `opened`-th and the `closed`-th dump that the bench asked for,
    other dumps in between included."""
    asked = [i for i, (trigger, _) in enumerate(parts) if trigger == "dump"]
    return sum(count for _, count in parts[asked[opened - 1] + 1:asked[closed - 1] + 1])


def measure_instructions(bench, service, programs, repeats, polls, scratch):
    """Every copy at once under callgrind: instructions to the first map, per unchanged poll and
    per Control Mode poll."""
    out_dir = scratch / "callgrind"
    out_dir.mkdir()
    runs = {program: [CallgrindRun(bench, program, out_dir, i) for i in range(repeats)]
            for program in programs}
    every = [run for copies in runs.values() for run in copies]
    plain = [run.run for run in every]
    windows = {}
    try:
        wait_for_polls(plain, SETTLE_POLLS, 180)
        note(f"instructions over {polls} unchanged polls")
        windows["safe"] = {run: PollWindow(run.run, polls, run.dump) for run in every}
        run_windows(list(windows["safe"].values()), plain, polls)
        with control_mode(service, plain):
            note(f"instructions over {polls} Control Mode polls")
            windows["control"] = {run: PollWindow(run.run, polls, run.dump) for run in every}
            run_windows(list(windows["control"].values()), plain, polls)
        for run in every:
            run.settle()
    finally:
        for run in plain:
            run.stop()

    def start_up(run):
        return next(count for trigger, count in run.parts() if trigger.startswith("--dump-before"))

    def per_poll(mode):
        def reading(run):
            window = windows[mode][run]
            (_, opened), (_, closed) = window.ends
            return instructions_between(run.parts(), opened, closed) / window.polls()
        return reading

    def millions(reading):
        return lambda run: reading(run) / 1e6

    return {"instr_start": by_program(runs, millions(start_up)),
            "instr_safe": by_program(runs, millions(per_poll("safe"))),
            "instr_control": by_program(runs, millions(per_poll("control")))}


def thread_wakeups(pid):
    """(name, wake-ups so far) of each of a process's threads, by thread id: a wake-up is a
    voluntary context switch, a sleep the thread was woken from."""
    seen = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    seen[task.name] = (name, int(line.split()[1]))
        except (OSError, ValueError, IndexError):
            pass  # the thread ended between the listing and the read
    return seen


def private_kib(run):
    memory = run.memory_kib()
    return memory["Private_Dirty"] + memory["Private_Clean"]


class Desktop:
    """What a person does with the window of a run, through the X server as they would."""

    def __init__(self, run):
        self._run = run
        self._env = {**os.environ, "DISPLAY": run.display.name}

    def _x(self, *arguments, timeout=30):
        return subprocess.run(["xdotool", *arguments], env=self._env, capture_output=True,
                              text=True, timeout=timeout, check=True).stdout.split()

    def window(self):
        """The main window: the largest of the program's, its tray icon being another."""
        found = self._x("search", "--sync", "--onlyvisible", "--pid", str(self._run.process.pid))

        def area(window):
            size = self._x("getwindowgeometry", "--shell", window)
            fields = dict(entry.split("=", 1) for entry in size)
            return int(fields["WIDTH"]) * int(fields["HEIGHT"])
        return max(found, key=area)

    def open_window(self):
        """A later launch, which hands over to the running copy: its window comes forward."""
        subprocess.run([self._run.process.args[0]], env=self._run.env, timeout=30, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = self.window()
        # Tall enough that the whole page shows unscrolled, Settings included.
        self._x("windowsize", window, "860", "2300")
        self._x("windowmove", window, "0", "0")
        return window

    def close_window(self, window):
        self._x("windowfocus", "--sync", window)
        self._x("key", "--clearmodifiers", "ctrl+w")

    def words(self, scratch):
        """(word, left, top, width, height) of every word the screen shows, found by OCR."""
        shot = scratch / "screen.png"
        subprocess.run(["import", "-window", "root", str(shot)], env=self._env, check=True,
                       timeout=30)
        rows = subprocess.run(["tesseract", str(shot), "-", "tsv"], capture_output=True,
                              text=True, timeout=60, check=True).stdout.splitlines()
        found = []
        for row in rows[1:]:
            cells = row.split("\t")
            if len(cells) == 12 and cells[11].strip():
                found.append((cells[11].strip(), *map(int, cells[6:10])))
        return found

    def toggle_settings(self, scratch, opening):
        """Clicks the settings section's heading, the last "Settings" at the page's left edge,
        and checks that the section opened or closed."""
        headings = [word for word in self.words(scratch)
                    if word[0] == "Settings" and word[1] < 200]
        if not headings:
            raise RuntimeError("the screen shows no settings heading")
        _, left, top, width, height = max(headings, key=lambda word: word[2])
        self._x("mousemove", str(left + width // 2), str(top + height // 2), "click", "1")
        time.sleep(1)
        shown = any(word[0] == "Appearance" for word in self.words(scratch))
        if shown != opening:
            raise RuntimeError(f"the settings did not {'open' if opening else 'close'}")


def wait_polls(run, polls):
    count = run.relay.polls()
    wait_until(lambda: run.relay.polls() >= count + polls, 30 + 3 * POLL_S * polls,
               f"{polls} polls")


def measure_hidden(bench, service, program, polls, cycles, scratch):
    """One copy hidden in the tray: the wake-ups of each of its threads over `polls` idle polls,
    then its private memory after each of `cycles` rounds of opening the window, switching
    Control Mode on and off, opening and closing the settings, and closing the window."""
    run = bench.start(program, arguments=["--background"], display_size="1280x2400", tray=True)
    try:
        wait_for_polls([run], SETTLE_POLLS, 60)
        note(f"wake-ups over {polls} polls, hidden and idle")
        window = PollWindow(run, polls, lambda: (time.monotonic(), thread_wakeups(run.process.pid)))
        run_windows([window], [run], polls)
        (_, (opened, before)), (_, (closed, after)) = window.ends
        seconds, counted = closed - opened, window.polls()
        threads = {}
        for tid, (name, total) in after.items():
            woken = total - before.get(tid, (name, 0))[1]
            entry = threads.setdefault(name, [0, 0])
            entry[0] += 1
            entry[1] += woken
        wakeups = {name: (count, woken / seconds, woken / counted)
                   for name, (count, woken) in threads.items()}

        desktop = Desktop(run)
        memory = [private_kib(run)]
        for cycle in range(cycles):
            note(f"window, Control Mode and settings, cycle {cycle + 1} of {cycles}")
            shown = desktop.open_window()
            wait_polls(run, 2)
            with control_mode(service, [run]):
                pass
            wait_polls(run, 2)
            desktop.toggle_settings(scratch, opening=True)
            wait_polls(run, 2)
            desktop.toggle_settings(scratch, opening=False)
            desktop.close_window(shown)
            wait_polls(run, 3)
            memory.append(private_kib(run))
    finally:
        run.stop()
    return {"wakeups": wakeups, "seconds": seconds, "polls": counted, "memory": memory}


def hidden_report(hidden):
    lines = [f"Hidden in the tray, idle: wake-ups over {hidden['polls']} polls "
             f"({hidden['seconds']:.0f} s):\n",
             "| Thread | threads | wake-ups / s | wake-ups / poll |", "|---|---|---|---|"]
    rows = sorted(hidden["wakeups"].items(), key=lambda item: -item[1][1])
    for name, (count, per_second, per_poll) in rows:
        lines.append(f"| {name} | {count} | {per_second:.2f} | {per_poll:.2f} |")
    total_s = sum(per_second for _, per_second, _ in hidden["wakeups"].values())
    total_poll = sum(per_poll for _, _, per_poll in hidden["wakeups"].values())
    lines.append(f"| all | {sum(c for c, _, _ in hidden['wakeups'].values())} | {total_s:.2f} | "
                 f"{total_poll:.2f} |")
    memory = hidden["memory"]
    if len(memory) > 2:
        # The first round fills caches that later rounds reuse.
        growth = (memory[-1] - memory[1]) / (len(memory) - 2)
        lines.append(f"\nPrivate memory (KiB) hidden before the rounds and after each round of "
                     f"window, Control Mode and settings: {', '.join(map(str, memory))}; "
                     f"{growth:+.1f} KiB a round after the first.")
    return "\n".join(lines)


def table(figures, tessil, floor, minutes, cpu_polls):
    rows = [
        ("start to first mapped window (wall time)", "start_wall", "ms", 1.5),
        ("start to first mapped window (instructions)", "instr_start", "M", 1.5),
        (f"resident memory after {minutes:.1f} min of polling (RSS)", "rss", "MiB", 1.3),
        (f"resident memory after {minutes:.1f} min of polling (PSS)", "pss", "MiB", 1.3),
        ("private dirty memory at the same time", "private", "MiB", None),
        (f"CPU over {cpu_polls} unchanged polls", "cpu_safe", "ms", 1.0),
        ("instructions per unchanged poll", "instr_safe", "M", 1.0),
        (f"CPU over {cpu_polls} Control Mode polls", "cpu_control", "ms", 1.5),
        ("instructions per Control Mode poll", "instr_control", "M", 1.5),
    ]
    lines = ["| Measure | Tessil | floor | ratio | goal |", "|---|---|---|---|---|"]
    for label, key, unit, goal in rows:
        ours = statistics.median(figures[key][tessil])
        theirs = statistics.median(figures[key][floor])
        lines.append(f"| {label} | {ours:.2f} {unit} | {theirs:.2f} {unit} | "
                     f"{ours / theirs:.2f}× | {f'≤ {goal:.1f}×' if goal else '—'} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "bench",
                        help="build folder of the bench preset")
    parser.add_argument("--minutes", type=float, default=10,
                        help="polling time before the memory is read (default 10)")
    parser.add_argument("--quick", action="store_const", dest="minutes", const=1,
                        help="read the memory after 1 minute")
    parser.add_argument("--repeats", type=int, default=3, help="copies of each program (3)")
    parser.add_argument("--cpu-polls", type=int, default=30, help="polls per CPU window (30)")
    parser.add_argument("--callgrind-polls", type=int, default=10,
                        help="polls per instruction window (10)")
    parser.add_argument("--hidden-polls", type=int, default=30,
                        help="idle polls over which the hidden copy's wake-ups are counted (30)")
    parser.add_argument("--cycles", type=int, default=10,
                        help="rounds of window, Control Mode and settings for the memory (10)")
    parser.add_argument("--hidden-only", action="store_true",
                        help="only the hidden copy's wake-ups and memory")
    options = parser.parse_args()
    for tool in ("Xvfb", "valgrind", "callgrind_control", "trayer", "xdotool", "import",
                 "tesseract"):
        if not shutil.which(tool):
            raise SystemExit(f"whole_program.py needs {tool} (see scripts/deps)")
    tessil = Program("tessil", options.build / "src" / "tessil")
    floor = Program("floor", options.build / "bench" / "floor" / "tessil-floor")
    programs = [tessil, floor]
    service_path = options.build / "tools" / "demo-service" / "tessil-demo-service"
    for path in (tessil.path, floor.path, service_path):
        if not path.is_file():
            raise SystemExit(f"{path} is missing: cmake --preset bench && "
                             "cmake --build --preset bench")

    with tempfile.TemporaryDirectory(prefix="tessil-bench-") as scratch_dir:
        scratch = Path(scratch_dir)
        (scratch / "service").mkdir()
        service = DemoService(service_path, scratch / "service")
        try:
            bench = Bench(service, scratch)
            hidden = measure_hidden(bench, service, tessil, options.hidden_polls,
                                    options.cycles, scratch)
            if not options.hidden_only:
                note("start to first mapped window")
                figures = {"start_wall": measure_start_up(bench, programs, options.repeats)}
                polled_min, steady = measure_steady(bench, service, programs, options.repeats,
                                                    options.minutes, options.cpu_polls)
                figures.update(steady)
                figures.update(measure_instructions(bench, service, programs, options.repeats,
                                                    options.callgrind_polls, scratch))
        finally:
            service.stop()

    print(hidden_report(hidden) + "\n")
    if options.hidden_only:
        return
    print(f"Tessil ÷ floor, medians of {options.repeats}, "
          f"{datetime.date.today().isoformat()}, {os.cpu_count()} cores:\n")
    print(table(figures, tessil, floor, polled_min, options.cpu_polls))


if __name__ == "__main__":
    main()
