"""A standard VISA client, pyvisa-py, talks to the instruments vork-sim serves: a serial one
on a pseudo-terminal and a socket one on a loopback port, and gets the file's replies.

Run as: /usr/bin/python3 visa_client_test.py VORK_SIM INSTRUMENTS.yaml
Exits 77 (skipped) when pyvisa-py or pyserial is not installed for this interpreter."""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import pyvisa
    import pyvisa_py  # noqa: F401  (the back end '@py' names)
    import serial  # noqa: F401  (pyvisa-py's serial sessions)
except ImportError as error:
    print(f"SKIPPED: pyvisa-py with pyserial is not installed for {sys.executable} ({error}); "
          "install the Debian packages python3-pyvisa-py and python3-serial")
    sys.exit(77)

VORK_SIM = INSTRUMENTS = None


class VisaClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.table = os.path.join(cls.dir.name, "ports.ini")
        cls.sim = subprocess.Popen([VORK_SIM, "--any-port", "--port-table", cls.table, INSTRUMENTS],
                                   stdout=subprocess.PIPE)
        output = b""
        deadline = time.monotonic() + 10
        while b"\nready\n" not in output:
            left = deadline - time.monotonic()
            chunk = os.read(cls.sim.stdout.fileno(), 4096) \
                if left > 0 and select.select([cls.sim.stdout], [], [], left)[0] else b""
            if not chunk:
                cls.tearDownClass()
                raise RuntimeError("vork-sim did not get ready: %r" % output)
            output += chunk
        cls.lines = output.decode().splitlines()
        cls.entries = {}
        with open(cls.table) as table:
            for line in table:
                if not line.startswith(";") and "=" in line:
                    key, value = line.strip().split("=", 1)
                    cls.entries[key] = value
        cls.rm = pyvisa.ResourceManager("@py")
        cls.source = cls.rm.open_resource("ASRL%s::INSTR" % cls.entries["COM1"],
                                          read_termination="\r", write_termination="\r", timeout=3000)
        port = cls.entries["TCPIP::127.0.0.1::5025::SOCKET"]
        cls.meter = cls.rm.open_resource("TCPIP::127.0.0.1::%s::SOCKET" % port,
                                         read_termination="\n", write_termination="\n", timeout=3000)

    @classmethod
    def tearDownClass(cls):
        for name in ("source", "meter"):
            if hasattr(cls, name):
                getattr(cls, name).close()
        if hasattr(cls, "rm"):
            cls.rm.close()
        if cls.sim.poll() is None:
            cls.sim.send_signal(signal.SIGTERM)
            cls.code = cls.sim.wait(10)
        cls.sim.stdout.close()

    def test_the_program_prints_where_it_serves(self):
        self.assertRegex(self.entries["COM1"], r"^/dev/pts/\d+$")
        self.assertIn("ASRL1::INSTR %s (COM1)" % self.entries["COM1"], self.lines)
        self.assertIn("TCPIP::127.0.0.1::5025::SOCKET 127.0.0.1:%s"
                      % self.entries["TCPIP::127.0.0.1::5025::SOCKET"], self.lines)

    def test_serial_instrument_answers_with_the_files_replies(self):
        self.assertEqual(self.source.query("*IDN?"), "VORK,SOURCE,1,1.0")
        self.assertEqual(self.source.query("VOLT 9"), "ERR RANGE")
        self.assertEqual(self.source.query("BOGUS"), "ERR")

    def test_socket_instrument_answers_with_the_files_replies(self):
        self.assertEqual(self.meter.query("*IDN?"), "VORK,METER,2,1.0")
        self.assertEqual(self.meter.query("BOGUS?"), '-113,"Undefined header"')

    def test_a_sweep_of_the_source_shows_in_the_meters_readings(self):
        for volts in (-2, 0, 1.5, 3):
            self.assertEqual(self.source.query("VOLT %g" % volts), "OK")
            self.assertEqual(float(self.source.query("VOLT?")), volts)
            self.assertEqual(float(self.meter.query("CURR?")), volts / 1000)

    def test_binary_replies_read_as_a_visa_client_reads_them(self):
        self.assertEqual(self.meter.query_binary_values("CURVE?", datatype="B"), list(range(10)))
        self.meter.write("WORDS?")
        self.assertEqual(self.meter.read_bytes(6), b"\x01\x00\xfe\xff\x02\x01")

    def test_a_reply_cut_short_times_out_and_a_talker_outruns_the_read(self):
        port = self.entries["TCPIP::127.0.0.1::5025::SOCKET"]
        meter = self.rm.open_resource("TCPIP::127.0.0.1::%s::SOCKET" % port,
                                      read_termination="\n", write_termination="\n", timeout=300)
        try:
            with self.assertRaises(pyvisa.errors.VisaIOError) as caught:
                meter.query("PARTIAL?")
            self.assertEqual(caught.exception.error_code, pyvisa.constants.StatusCode.error_timeout)
            meter.write("STREAM")
            meter.read_termination = None
            self.assertEqual(meter.read_bytes(100000), b"0123456789\n" * 9090 + b"0123456789")
        finally:
            meter.close()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    VORK_SIM, INSTRUMENTS = sys.argv[1], sys.argv[2]
    result = unittest.main(argv=sys.argv[:1], exit=False).result
    code = getattr(VisaClientTest, "code", None)
    if code != 0:
        print("vork-sim did not end cleanly on SIGTERM: %r" % code)
        sys.exit(1)
    sys.exit(0 if result.wasSuccessful() else 1)
