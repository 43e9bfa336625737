"""An independent model of what KORVELIN stores, for the soak run.

It reads the same keyboard lines as the program, pass by pass, with the data-entry rules, the
command loop's handling of the input sources, and a recomputation of what the modelled
commands store: KWN, CLR, TAX, ROT, ANG, AZM, DIS, the calculator RTH, and the file commands
DCF, RCF, DDF, DAF, RDF, RAF, CCF and XCF. Other commands it knows only by the lines they
read (DAB, DSC, DSA, DSD, COM, and LZB and PTS, whose new points go to 1001..1200, a range the
model leaves unknown). Single precision is taken exactly: a typed number is rounded from its
decimal text to the nearest single, sums of single values are rounded after each operation.
"""
import math
import re
import struct
from decimal import ROUND_HALF_UP, Decimal
from fractions import Fraction

HIGHEST_POINT = 1200
HIGHEST_REGISTER = 99
MOST_VALUES = 300
PI = 3.1415926536
DEG_PER_RAD = 180.0 / PI
FLT_MAX = 3.4028234663852886e38
UNKNOWN_FROM = 1001  # points 1001..1200 take the results of commands the model does not compute


def f32(x):
    """x rounded to single precision (an infinity beyond its range)."""
    if math.isnan(x):
        return x
    if abs(x) > FLT_MAX:
        # Values beyond the largest single that still round to it.
        if abs(x) < 3.4028235677973366e38:
            return math.copysign(FLT_MAX, x)
        return math.copysign(math.inf, x)
    return struct.unpack("<f", struct.pack("<f", x))[0]


UNDEFINED = f32(-1e30)


def f32_from_text(text):
    """A decimal text rounded straight to the nearest single (ties to even)."""
    q = Fraction(text)
    if q == 0:
        return -0.0 if text.lstrip().startswith("-") else 0.0
    sign = -1 if q < 0 else 1
    q = abs(q)
    exp = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** exp > q:
        exp -= 1
    exp = max(exp, -126)  # below the normal range the step stays 2^-149
    step = Fraction(2) ** (exp - 23)
    n = q / step
    whole = n.numerator // n.denominator
    rest = n - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    value = float(whole * step)
    if value > FLT_MAX:
        return sign * math.inf
    return sign * value


NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?")


def read_number(text):
    """The standard decimal reading of a data-entry field: blanks ignored, the longest number
    at the start, 0 when there is none."""
    m = NUMBER.match(text.replace(" ", ""))
    if not m:
        return 0.0
    return f32_from_text(m.group(0))


def round_half_away(x):
    return math.copysign(math.floor(abs(x) + 0.5), x)


def whole(v, lo, hi):
    if not math.isfinite(v):
        return None
    r = round_half_away(v)
    return int(r) if lo <= r <= hi else None


def plain16(v):
    """What a double written with at most 16 significant digits reads back as."""
    if v == 0:
        return 0.0
    shortest = repr(v)
    digits = re.sub(r"e.*", "", shortest).replace("-", "").replace(".", "").lstrip("0")
    if len(digits.rstrip("0")) <= 16:
        return v
    d = Decimal(v)
    exponent = d.adjusted()
    q = d.quantize(Decimal(1).scaleb(exponent - 15), rounding=ROUND_HALF_UP)
    return float(q)


def azimuth(dn, de):
    if dn == 0:
        return PI / 2 if de > 0 else 3 * PI / 2
    a = math.atan(de / dn)
    if dn < 0:
        a += PI
    return a


def dms_to_angle(d, m, s):
    if d < 0 or m < 0 or s < 0:
        d, m, s = -abs(d), -abs(m), -abs(s)
    fraction = f32(f32(m / 60.0) + f32(s / 3600.0))
    return f32(fraction + d) / DEG_PER_RAD


class Refused(Exception):
    """The entry is refused: INVALID DATA (or POINT n IS UNDEFINED)."""


class EndOfInput(Exception):
    pass


class Model:
    def __init__(self):
        self.north = [UNDEFINED] * (HIGHEST_POINT + 1)
        self.east = [UNDEFINED] * (HIGHEST_POINT + 1)
        self.north[0] = self.east[0] = 0.0
        self.angle = [0.0] * (HIGHEST_REGISTER + 1)
        self.distance = [0.0] * (HIGHEST_REGISTER + 1)
        self.files = {}  # name -> list of numbers (what the program wrote)
        self.command_files = {}  # name -> list of lines
        self.expected = {}  # checkpoint file name -> what it must hold
        self.source = "KB"
        self.cmd_file = None  # [name, lines, index, pending rest of line or None]
        self.current = ""
        self.previous = ""
        self.repeat = 0
        self.counts = {"passes": 0, "refused": 0, "invalid_option": 0, "file_failures": 0}

    # ---- store --------------------------------------------------------------------------
    def empty(self, p):
        return self.north[p] == UNDEFINED or self.east[p] == UNDEFINED

    def used_points(self):
        return [p for p in range(1, HIGHEST_POINT + 1) if not self.empty(p)]

    def input_point(self, p):
        if self.empty(p):
            raise Refused()
        return self.north[p], self.east[p]

    def snapshot(self):
        return (list(self.north), list(self.east), list(self.angle), list(self.distance))

    def restore(self, snap):
        self.north, self.east, self.angle, self.distance = [list(x) for x in snap]

    # ---- input sources ------------------------------------------------------------------
    def keyboard(self):
        line = yield
        if line is None:
            raise EndOfInput()
        return line

    def file_at_end(self):
        f = self.cmd_file
        return f is None or (f[3] is None and f[2] >= len(f[1]))

    def close_file(self):
        self.cmd_file = None
        self.source = "KB"

    def file_line(self):
        f = self.cmd_file
        if f[3] is not None:
            line, f[3] = f[3], None
            return line
        line = f[1][f[2]]
        f[2] += 1
        return line

    def file_item(self):
        f = self.cmd_file
        line = f[3] if f[3] is not None else f[1][f[2]]
        if f[3] is None:
            f[2] += 1
        item, f[3] = split_item(line)
        return item

    def keyboard_item(self):
        while True:
            line = yield from self.keyboard()
            item, rest = split_item(line)
            if rest is None:
                return item

    def data_line(self):
        if self.source == "FILE":
            if not self.file_at_end():
                return self.file_line()
            self.close_file()
        return (yield from self.keyboard())

    def name_item(self):
        if self.source == "FILE":
            if not self.file_at_end():
                return self.file_item()
            self.close_file()
        return (yield from self.keyboard_item())

    # ---- data entries -------------------------------------------------------------------
    def entry(self):
        """One data entry: (values, first field); raises nothing, refusals inside."""
        values = []
        first = ""
        self.repeat = 1
        while True:
            start, saved_repeat, saved_first = len(values), self.repeat, first
            line = yield from self.data_line()
            if line == "":
                return values, first
            continued = False
            if line.endswith("/"):
                self.repeat = 2
                scanned = line[:-1] if len(line) >= 2 and line[-2] == "," else line[:-1] + ","
            elif line.endswith(","):
                continued = True
                scanned = line
            else:
                scanned = line + ","
            fields = scanned.split(",")[:-1]
            refused = False
            for i, raw in enumerate(fields):
                if i == 0:
                    first = raw
                text = "-" + raw[1:] if raw.startswith("C") else raw
                sign, markers = 1.0, 0
                if text.startswith("-"):
                    sign, markers = -1.0, 1
                elif text.startswith("+"):
                    markers = 1
                is_angle, is_distance = "A" in text, "D" in text
                markers += is_angle + is_distance
                slots = 1 if is_distance or not is_angle else 3
                if len(values) + slots > MOST_VALUES:
                    refused = True
                    break
                if not is_angle and not is_distance:
                    values.append(read_number(text))
                    continue
                n = read_number(text[markers:])
                if n > HIGHEST_REGISTER or n < 0:
                    refused = True
                    break
                r = int(round_half_away(n))
                if is_distance:
                    values.append(sign * self.distance[r])
                else:
                    values += [sign * f32(self.angle[r]), 0.0, 0.0]
            if refused:
                values, self.repeat, first = values[:start], saved_repeat, saved_first
                continue
            if not continued:
                return values, first

    def framed(self, body, end_on_refusal=False):
        """The command frame: entry, quit answer, finite values, refusal and asking again."""
        while True:
            values, first = yield from self.entry()
            if first == "Q":
                return
            try:
                if not all(math.isfinite(v) for v in values):
                    raise Refused()
                body(values)
                return
            except Refused:
                self.counts["refused"] += 1
                self.source = "KB"
                if end_on_refusal:
                    return

    # ---- the command loop ---------------------------------------------------------------
    def run(self):
        """The command loop as a coroutine: send it lines, None for the end of the input."""
        try:
            while True:
                yield from self.one_pass()
        except EndOfInput:
            return

    def one_pass(self):
        self.previous = self.current
        self.counts["passes"] += 1
        if self.repeat == 2:
            self.repeat = 1
        else:
            if self.source == "KB":
                self.current = yield from self.keyboard_item()
            else:
                if self.file_at_end():
                    self.close_file()
                    return
                self.current = self.file_item()
            if self.current in ("", " ") and self.cmd_file is not None:
                self.source = "FILE"
                self.current = self.previous
            if self.current not in COMMANDS:
                self.counts["invalid_option"] += 1
                if self.source == "FILE":
                    self.close_file()
                return
        snap = self.snapshot()
        try:
            yield from COMMANDS[self.current](self)
        except ArithmeticError:
            self.restore(snap)

    # ---- modelled commands --------------------------------------------------------------
    def kwn(self):
        def body(v):
            if len(v) == 0 or len(v) % 3:
                raise Refused()
            points = [whole(v[k], 0, HIGHEST_POINT) for k in range(0, len(v), 3)]
            if None in points:
                raise Refused()
            for k, p in zip(range(0, len(v), 3), points):
                self.north[p], self.east[p] = v[k + 1], v[k + 2]

        yield from self.framed(body)

    def clr(self):
        def body(v):
            if len(v) != 2:
                raise Refused()
            a, b = whole(v[0], 0, HIGHEST_POINT), whole(v[1], 0, HIGHEST_POINT)
            if a is None or b is None:
                raise Refused()
            for p in range(a, b + 1):
                self.north[p] = self.east[p] = UNDEFINED

        yield from self.framed(body)

    def tax(self):
        def body(v):
            if len(v) != 1:
                raise Refused()
            o = whole(v[0], 0, HIGHEST_POINT)
            if o is None:
                raise Refused()
            on, oe = self.input_point(o)
            for p in self.used_points():
                self.north[p] -= on
                self.east[p] -= oe

        yield from self.framed(body, end_on_refusal=True)

    def rot(self):
        def body(v):
            if len(v) != 3:
                raise Refused()
            t = dms_to_angle(*v)
            c, s = math.cos(t), math.sin(t)
            for p in self.used_points():
                n, e = self.north[p], self.east[p]
                self.north[p] = n * c - e * s
                self.east[p] = e * c + n * s

        yield from self.framed(body)

    def group_points(self, v, size):
        if len(v) == 0 or len(v) % size:
            raise Refused()
        for k in range(0, len(v), size):
            for j in range(1, size):
                p = whole(v[k + j], 0, HIGHEST_POINT)
                if p is None:
                    raise Refused()
                self.input_point(p)

    def az_between(self, a, b):
        return azimuth(self.north[b] - self.north[a], self.east[b] - self.east[a])

    def register_command(self, size, store):
        def body(v):
            self.group_points(v, size)
            for k in range(0, len(v), size):
                r = whole(v[k], 0, HIGHEST_REGISTER)
                if r is None:
                    raise Refused()
                store(r, [whole(x, 0, HIGHEST_POINT) for x in v[k + 1 : k + size]])

        yield from self.framed(body)

    def ang(self):
        def store(r, p):
            self.angle[r] = (self.az_between(p[0], p[2]) - self.az_between(p[0], p[1])) * DEG_PER_RAD

        yield from self.register_command(4, store)

    def azm(self):
        def store(r, p):
            self.angle[r] = self.az_between(p[0], p[1]) * DEG_PER_RAD

        yield from self.register_command(3, store)

    def dis(self):
        def store(r, p):
            dn = self.north[p[1]] - self.north[p[0]]
            de = self.east[p[1]] - self.east[p[0]]
            self.distance[r] = f32(math.sqrt(de * de + dn * dn))

        yield from self.register_command(3, store)

    def rth(self):
        self.source = "KB"
        while True:
            line = yield from self.keyboard()
            if line in ("END", "RETURN", "Q"):
                return
            outcome = self.calculate(line)
            if outcome is None:
                self.counts["refused"] += 1
                continue
            kind, r, result = outcome
            if kind == "A":
                self.angle[r] = result
            elif kind == "D":
                self.distance[r] = result

    def calculate(self, typed):
        line = typed.replace(" ", "")
        if line == "":
            return None
        ops, operands, start = [], [], 0
        for i, c in enumerate(line):
            if c in "+-*/^=":
                ops.append(c)
                if len(ops) > 2:
                    return None
                operands.append(line[start:i])
                start = i + 1
        if start < len(line):
            operands.append(line[start:])
        if not ops or ops[0] != "=":
            return None
        value, target = [], 0
        for i, t in enumerate(operands):
            if t[:1] in ("A", "D"):
                n = read_number(t[1:])
                if n < 1 or n > HIGHEST_REGISTER:
                    return None
                r = int(round_half_away(n))
                value.append(self.distance[r] if t[0] == "D" else f32(self.angle[r]))
                if i == 0:
                    target = r
            else:
                value.append(read_number(t))
        k = len(operands)
        if k == 1:
            result = value[0]
        elif k == 2:
            result = value[1]
        elif ops[1] == "=":
            result = value[0]
        else:
            a, b = value[1], value[2]
            try:
                result = f32({"+": a + b, "-": a - b, "*": a * b, "/": a / b if b else math.inf}[ops[1]])
            except KeyError:
                return None  # powers are not generated
        if not math.isfinite(result):
            return None
        kind = operands[0][:1] if operands[0][:1] in ("A", "D") else ""
        return kind, target, result

    def unknown_points(self, reads):
        """A command the model does not compute: it reads one entry (and the Q the generator
        sends after it, answered either as its quit or as an unknown mnemonic); its new
        points lie in 1001..1200."""
        def body(v):
            pass

        yield from self.framed(body, end_on_refusal=reads == "end")

    def listing(self):
        # DSC, DSA and DSD change nothing; DSC waits for a key after every 23 points.
        while True:
            values, first = yield from self.entry()
            if first == "Q":
                return
            try:
                if not all(math.isfinite(v) for v in values):
                    raise Refused()
                shown = 0
                if self.current == "DSC":
                    lo, hi = 1, HIGHEST_POINT
                    if len(values) >= 1:
                        lo = hi = whole(values[0], 0, HIGHEST_POINT)
                    if len(values) >= 2:
                        hi = whole(values[1], 0, HIGHEST_POINT)
                    if lo is None or hi is None:
                        raise Refused()
                    shown = sum(1 for p in range(lo, hi + 1) if not self.empty(p))
                elif len(values) not in (0, 2):
                    raise Refused()
            except Refused:
                self.counts["refused"] += 1
                self.source = "KB"
                continue
            for _ in range(shown // 23):
                yield from self.keyboard()
            return

    def com(self):
        while True:
            line = yield from self.data_line()
            if not line.endswith("/"):
                return

    # ---- files --------------------------------------------------------------------------
    def file_failure(self):
        self.counts["file_failures"] += 1
        self.source = "KB"

    def dcf(self):
        name = yield from self.name_item()
        numbers = []
        for p in self.used_points():
            numbers += [float(p), plain16(self.north[p]), plain16(self.east[p])]
        self.files[name] = numbers
        self.command_files.pop(name, None)
        if name.startswith("CK"):
            self.expected[name] = ("points", {p: (self.north[p], self.east[p]) for p in self.used_points()})

    def register_file_write(self):
        name = yield from self.name_item()
        registers = self.distance if self.current == "DDF" else self.angle
        numbers = []
        for r in range(1, HIGHEST_REGISTER + 1):
            if registers[r] != 0:
                numbers += [float(r), plain16(registers[r])]
        self.files[name] = numbers
        self.command_files.pop(name, None)
        if name.startswith("CK"):
            self.expected[name] = (self.current, {r: registers[r] for r in range(1, 100) if registers[r]})

    def rcf(self):
        name = yield from self.name_item()
        if name not in self.files:
            self.file_failure()
            return
        numbers = self.files[name]
        for k in range(0, len(numbers), 3):
            group = numbers[k : k + 3]
            p = file_whole(group[0], HIGHEST_POINT)
            if len(group) < 3 or p is None:
                self.file_failure()
                return
            self.north[p], self.east[p] = group[1], group[2]

    def register_file_read(self):
        name = yield from self.name_item()
        if name not in self.files:
            self.file_failure()
            return
        numbers = self.files[name]
        for k in range(0, len(numbers), 2):
            pair = numbers[k : k + 2]
            r = file_whole(pair[0], HIGHEST_REGISTER)
            if len(pair) < 2 or r is None:
                self.file_failure()
                return
            if self.current == "RDF":
                if abs(pair[1]) > FLT_MAX:
                    self.file_failure()
                    return
                self.distance[r] = f32(pair[1])
            else:
                self.angle[r] = pair[1]

    def ccf(self):
        name = yield from self.keyboard_item()
        lines = []
        while True:
            line = yield from self.keyboard()
            if line == "END":
                break
            lines.append(line)
        self.command_files[name] = lines
        self.files.pop(name, None)

    def xcf(self):
        name = yield from self.name_item()
        if name in ("", " ") or (self.cmd_file is not None and name == self.cmd_file[0]):
            if self.cmd_file is not None:
                self.source = "FILE"
            return
        self.close_file()
        if name not in self.command_files:
            self.file_failure()
            return
        self.cmd_file = [name, self.command_files[name], 0, None]
        self.source = "FILE"

    def stop(self):
        raise EndOfInput()
        yield  # a coroutine like the others


def split_item(text):
    """The first item of a line and the rest after its comma (None when no comma follows). An
    item in double quotes is taken as it stands between them; blanks around others drop."""
    stripped = text.lstrip(" ")
    if stripped.startswith('"'):
        close = stripped.find('"', 1)
        if close < 0:
            return stripped[1:], None
        comma = stripped.find(",", close)
        return stripped[1:close], (None if comma < 0 else stripped[comma + 1 :])
    if "," in stripped:
        item, rest = stripped.split(",", 1)
        return item.strip(" "), rest
    return stripped.strip(" "), None


def file_whole(v, hi):
    if not (-1 < v < hi + 1):
        return None
    r = round_half_away(f32(v))
    return int(r) if 0 <= r <= hi else None


COMMANDS = {
    "KWN": Model.kwn,
    "CLR": Model.clr,
    "TAX": Model.tax,
    "ROT": Model.rot,
    "ANG": Model.ang,
    "AZM": Model.azm,
    "DIS": Model.dis,
    "RTH": Model.rth,
    "DAB": lambda m: m.unknown_points("ask"),
    "LZB": lambda m: m.unknown_points("ask"),
    "PTS": lambda m: m.unknown_points("ask"),
    "DSC": Model.listing,
    "DSA": Model.listing,
    "DSD": Model.listing,
    "COM": Model.com,
    "DCF": Model.dcf,
    "RCF": Model.rcf,
    "DDF": Model.register_file_write,
    "DAF": Model.register_file_write,
    "RDF": Model.register_file_read,
    "RAF": Model.register_file_read,
    "CCF": Model.ccf,
    "XCF": Model.xcf,
    "STOP": Model.stop,
}
