#!/usr/bin/python3
"""Independent client for the panel's Modbus server, built on pymodbus.

Usage: pymodbus_client.py PORT
Standard requests on every area, then the two private file-transfer codes
framed and parsed by pymodbus itself. Prints one line per check and "ALL OK"
at the end; exits non-zero at the first mismatch.
"""
import struct
import sys
import types

# pymodbus imports its serial client at package import; the serial modules
# are not needed over TCP and may be missing.
for _name in ("serial", "serial_asyncio"):
    if _name not in sys.modules:
        try:
            __import__(_name)
        except ImportError:
            _stub = types.ModuleType(_name)
            _stub.create_serial_connection = None
            _stub.Serial = object
            _stub.SerialException = Exception
            sys.modules[_name] = _stub

from pymodbus.client import ModbusTcpClient  # noqa: E402
from pymodbus.pdu import ModbusRequest, ModbusResponse  # noqa: E402


class FileActionResponse(ModbusResponse):
    function_code = 0x64

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.action = self.extra = self.result = None

    def encode(self):
        return struct.pack(">BBB", self.action, self.extra, self.result)

    def decode(self, data):
        self.action, self.extra, self.result = struct.unpack(">BBB", data[:3])


class FileActionRequest(ModbusRequest):
    function_code = 0x64

    def __init__(self, action=0, text=b"", extra=0x21, **kwargs):
        super().__init__(**kwargs)
        self.action, self.text, self.extra = action, text, extra

    def encode(self):
        return struct.pack(">BBB", self.action, self.extra, len(self.text)) + self.text

    def decode(self, data):
        self.action, self.extra, length = struct.unpack(">BBB", data[:3])
        self.text = data[3:3 + length]


class FileWriteResponse(ModbusResponse):
    function_code = 0x66

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.extra = self.offset = self.result = None

    def encode(self):
        return struct.pack(">BIB", self.extra, self.offset, self.result)

    def decode(self, data):
        self.extra, self.offset, self.result = struct.unpack(">BIB", data[:6])


class FileWriteRequest(ModbusRequest):
    function_code = 0x66

    def __init__(self, offset=0, data=b"", extra=0x42, **kwargs):
        super().__init__(**kwargs)
        self.offset, self.data, self.extra = offset, data, extra

    def encode(self):
        return struct.pack(">BIB", self.extra, self.offset, len(self.data)) + self.data

    def decode(self, data):
        self.extra, self.offset, length = struct.unpack(">BIB", data[:6])
        self.data = data[6:6 + length]


def check(what, got, want):
    if got != want:
        print(f"MISMATCH {what}: got {got!r}, want {want!r}")
        sys.exit(1)
    print(f"ok {what}")


def main():
    port = int(sys.argv[1])
    client = ModbusTcpClient("127.0.0.1", port=port, timeout=10)
    if not client.connect():
        print("cannot connect")
        sys.exit(2)
    client.register(FileActionResponse)
    client.register(FileWriteResponse)

    # Standard areas (the C++ side preset 3X 2,000 = 0x2222 and 1X 2,100 on).
    check("write holding", client.write_registers(2000, [0x1111, 0x2345, 0xFFFF]).isError(), False)
    check("read holding", client.read_holding_registers(2000, 3).registers, [0x1111, 0x2345, 0xFFFF])
    check("read input registers", client.read_input_registers(2000, 1).registers, [0x2222])
    check("write coils", client.write_coils(2100, [True, False, True]).isError(), False)
    check("read coils", client.read_coils(2100, 3).bits[:3], [True, False, True])
    check("read discrete inputs", client.read_discrete_inputs(2100, 2).bits[:2], [True, True])

    # Private codes.
    r = client.execute(FileActionRequest(0, b"/var/setting/hmi/py/data.bin"))
    check("open", (r.function_code, r.action, r.extra, r.result), (0x64, 0, 0x21, 0))
    block = bytes((i * 3) & 0xFF for i in range(200))
    r = client.execute(FileWriteRequest(0x00010000, block))
    check("write at 65,536", (r.function_code, r.extra, r.offset, r.result), (0x66, 0x42, 0x10000, 200))
    r = client.execute(FileWriteRequest(3, b"abc"))
    check("write at 3", (r.offset, r.result), (3, 3))
    r = client.execute(FileActionRequest(3, b""))
    check("close", (r.action, r.result), (3, 0))
    r = client.execute(FileWriteRequest(0, b"x"))
    check("write after close", r.result, 0xFF)
    r = client.execute(FileActionRequest(0, b"/var/setting/../../etc/evil"))
    check("open outside", r.result, 0xFF)
    client.close()
    print("ALL OK")


if __name__ == "__main__":
    main()
