# Writes log10_cases.txt: reals across the whole range and the double nearest
# their decimal logarithm, from the exact value by Python's decimal module.
# python3 tests/kernel/log10_cases.py > tests/kernel/log10_cases.txt
import random, sys
from decimal import Decimal, localcontext
from fractions import Fraction

def exact(sig, exp):
    if exp >= 0: return Decimal(sig << exp)
    return Decimal(sig * 5**(-exp)).scaleb(exp)

def ref(sig, exp):
    with localcontext() as c:
        c.prec = 60
        return float(exact(sig, exp).log10())

def nearest(text):
    f = Fraction(Decimal(text))
    e = f.numerator.bit_length() - f.denominator.bit_length() - 53
    while True:
        s = round(f / Fraction(2)**e) if e >= 0 else round(f * 2**(-e))
        if s < 2**53: break
        e += 1
    return s, e

rng = random.Random(12)
cases = []
top = 1 << 52
for t in ["4.01707e-1250", "7.65178e-1250", "3.56348e-917", "1.4118e-4534", "1.73571e-917", "2.49701e-11", "0.1", "0.3", "40.33", "1e23", "1e-5", "19.9182"]:
    cases.append(nearest(t))
cases += [(top, 0), (top + 1, -52), (2*top - 1, -53), (2*top - 1, -52), (top, -16434 - 52 + 52), (1, -16434), (3, -16434), (2*top-1, 16383-52), (top, -16382-52)]
for n in range(0, 23):
    s, ex = nearest("1e%d" % n)
    cases += [(s - 1, ex), (s + 1, ex)]
for n in range(1, 30):
    s, ex = nearest("1e-%d" % n)
    cases += [(s, ex), (s - 1, ex), (s + 1, ex)]
for k in range(-20, 21): cases.append((top, k))
for _ in range(1500):
    cases.append((rng.randrange(top, 2*top), rng.randrange(-16382 - 52, 16383 - 52 + 1)))
for _ in range(200):  # the underflow zone
    cases.append((rng.randrange(1, top), -16434))
for _ in range(200):  # near one
    d = rng.randrange(1, 1 << rng.randrange(1, 40))
    cases.append((top + d, -52) if rng.random() < 0.5 else (2*top - d, -53))
for _ in range(300):  # the models' range
    cases.append((rng.randrange(top, 2*top), rng.randrange(-1100, 60)))
out = sys.stdout
out.write("# sig exp log10: the real sig * 2^exp and the double nearest its decimal\n# logarithm, from Python's decimal module at 60 digits on the exact value.\n")
for s, e in cases:
    out.write("%x %d %s\n" % (s, e, ref(s, e).hex()))
