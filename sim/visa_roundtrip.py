"""Query round trips from pyvisa-py to instruments served by vork-sim: the reference the
program's channels are measured against (the same query, the same simulated instruments).

    /usr/bin/python3 sim/visa_roundtrip.py VORK_SIM [INSTRUMENTS.yaml] [--queries N] [--json]

Starts vork-sim on the file (default sim/examples/bench.yaml: "*IDN?" on ASRL1 and on a
socket, terminators "\\n"), then times N queries (default 2000) through pyvisa-py and, as the
floor of the simulator itself, through a bare client (os.read/os.write on the pseudo-terminal,
send/recv on the socket). Prints microseconds per query: median and mean."""

import json
import os
import select
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import termios
import time
import tty

QUERY = b"*IDN?\n"


def start(vork_sim, instruments, table):
    sim = subprocess.Popen([vork_sim, "--any-port", "--port-table", table, instruments],
                           stdout=subprocess.PIPE)
    output = b""
    deadline = time.monotonic() + 10
    while b"\nready\n" not in output:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([sim.stdout], [], [], left)[0]:
            sim.kill()
            sys.exit("vork-sim did not get ready: %r" % output)
        chunk = os.read(sim.stdout.fileno(), 4096)
        if not chunk:
            sys.exit("vork-sim ended: %r" % output)
        output += chunk
    entries = {}
    with open(table) as lines:
        for line in lines:
            if not line.startswith(";") and "=" in line:
                key, value = line.strip().split("=", 1)
                entries[key] = value
    return sim, entries


def timed(query, count):
    query()  # the first one opens caches and buffers
    times = []
    for _ in range(count):
        start = time.perf_counter_ns()
        query()
        times.append((time.perf_counter_ns() - start) / 1000.0)
    return {"median_us": statistics.median(times), "mean_us": statistics.fmean(times)}


def bare_serial(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    termios.tcflush(fd, termios.TCIOFLUSH)

    def query():
        os.write(fd, QUERY)
        reply = b""
        while not reply.endswith(b"\n"):
            reply += os.read(fd, 256)
    return fd, query


def bare_socket(port):
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def query():
        s.sendall(QUERY)
        reply = b""
        while not reply.endswith(b"\n"):
            reply += s.recv(256)
    return s, query


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    count = 2000
    if "--queries" in sys.argv:
        count = int(sys.argv[sys.argv.index("--queries") + 1])
        args.remove(str(count))
    if not args:
        sys.exit(__doc__)
    vork_sim = args[0]
    here = os.path.dirname(os.path.abspath(__file__))
    instruments = args[1] if len(args) > 1 else os.path.join(here, "examples", "bench.yaml")
    try:
        import pyvisa
    except ImportError as error:
        sys.exit("pyvisa-py is not installed for %s (%s)" % (sys.executable, error))

    with tempfile.TemporaryDirectory() as directory:
        sim, entries = start(vork_sim, instruments, os.path.join(directory, "ports.ini"))
        try:
            path = entries["COM1"]
            port = int(next(v for k, v in entries.items() if k.startswith("TCPIP")))
            results = {}
            rm = pyvisa.ResourceManager("@py")
            serial = rm.open_resource("ASRL%s::INSTR" % path, read_termination="\n",
                                      write_termination="\n", timeout=2000)
            results["pyvisa-py serial"] = timed(lambda: serial.query("*IDN?"), count)
            serial.close()
            sock = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port, read_termination="\n",
                                    write_termination="\n", timeout=2000)
            results["pyvisa-py socket"] = timed(lambda: sock.query("*IDN?"), count)
            sock.close()
            rm.close()
            fd, query = bare_serial(path)
            results["bare client serial"] = timed(query, count)
            os.close(fd)
            s, query = bare_socket(port)
            results["bare client socket"] = timed(query, count)
            s.close()
        finally:
            sim.send_signal(signal.SIGTERM)
            sim.wait(10)
    if "--json" in sys.argv:
        print(json.dumps(results, indent=2))
    else:
        print("%-20s %12s %12s" % ("query *IDN?", "median us", "mean us"))
        for name, r in results.items():
            print("%-20s %12.1f %12.1f" % (name, r["median_us"], r["mean_us"]))


if __name__ == "__main__":
    main()
