/*
 * Carries out exact arithmetic on vectors of 64-bit limbs, passing carries and borrows from limb
 * to limb through double-width products and sums. Zero is the empty vector, and operations that
 * can leave zero limbs on top strip them before returning, since comparison and bit length read
 * the size and the top limb as they stand. Long division builds on the comparison and the shifts.
 * Decimal output peels off groups of digits with the one-limb division, which works in place on a
 * copy.
 */
#include <eccfit/kernel/bigint.h>

#include <eccfit/kernel/bits.h>

#include <algorithm>

namespace eccfit {

namespace {

using detail::u128;

// Leading zero bits of a non-zero limb.
int clz64(std::uint64_t x) noexcept { return 64 - detail::bit_length(x); }

// x - y - borrow, leaving the borrow out in `borrow`.
inline std::uint64_t subtract(std::uint64_t x, std::uint64_t y, std::uint64_t& borrow) noexcept {
    std::uint64_t d = x - y;
    // At most one of the two tests holds: when x < y the wrapped d is at least 1, so taking off
    // the borrow cannot wrap again.
    std::uint64_t out = (x < y) | (d < borrow);
    d -= borrow;
    borrow = out;
    return d;
}

}  // namespace

int bigint::bit_length() const noexcept {
    if (limbs_.empty()) return 0;
    return static_cast<int>(64 * limbs_.size()) - clz64(limbs_.back());
}

bool bigint::low_bits(int n) const noexcept {
    // For n = 70 this checks limb 0 whole, then the lowest 6 bits of limb 1.
    std::size_t whole = static_cast<std::size_t>(n) / 64;
    for (std::size_t i = 0; i < whole && i < limbs_.size(); ++i)
        if (limbs_[i]) return true;
    int rest = n % 64;
    if (rest == 0 || whole >= limbs_.size()) return false;
    return (limbs_[whole] & ((std::uint64_t{1} << rest) - 1)) != 0;
}

bigint& bigint::operator+=(const bigint& b) {
    if (limbs_.size() < b.limbs_.size()) limbs_.resize(b.limbs_.size(), 0);
    std::uint64_t carry = 0;
    // Stops as soon as b is used up and no carry is left, since the higher limbs then stay as they
    // are.
    for (std::size_t i = 0; i < limbs_.size() && (carry || i < b.limbs_.size()); ++i) {
        u128 s = static_cast<u128>(limbs_[i]) + (i < b.limbs_.size() ? b.limbs_[i] : 0) + carry;
        limbs_[i] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    if (carry) limbs_.push_back(carry);
    return *this;
}

bigint& bigint::operator-=(const bigint& b) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size() && (borrow || i < b.limbs_.size()); ++i) {
        std::uint64_t y = i < b.limbs_.size() ? b.limbs_[i] : 0;
        std::uint64_t x = limbs_[i];
        std::uint64_t d = x - y;
        std::uint64_t out = d - borrow;
        borrow = (x < y) | (d < borrow);
        limbs_[i] = out;
    }
    // Equal high limbs cancel to zero; with b equal to *this nothing remains, which is the form of
    // zero.
    trim();
    return *this;
}

bigint& bigint::operator*=(std::uint64_t m) {
    if (m == 0) {
        limbs_.clear();
        return *this;
    }
    std::uint64_t carry = 0;
    for (auto& l : limbs_) {
        u128 p = static_cast<u128>(l) * m + carry;
        l = static_cast<std::uint64_t>(p);
        carry = static_cast<std::uint64_t>(p >> 64);
    }
    // No trim is needed: if the top limb's product has a zero low word, its high word is non-zero
    // and is pushed here.
    if (carry) limbs_.push_back(carry);
    return *this;
}

bigint operator*(const bigint& a, const bigint& b) {
    bigint r;
    if (a.is_zero() || b.is_zero()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            // Cannot overflow: (2^64 - 1)^2 + 2 * (2^64 - 1) is exactly 2^128 - 1.
            u128 p = static_cast<u128>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j] + carry;
            r.limbs_[i + j] = static_cast<std::uint64_t>(p);
            carry = static_cast<std::uint64_t>(p >> 64);
        }
        // Earlier rows reached no further than the limb below this one, so the carry is stored,
        // not added.
        r.limbs_[i + b.limbs_.size()] = carry;
    }
    r.trim();
    return r;
}

bigint& bigint::operator<<=(int n) {
    if (limbs_.empty() || n == 0) return *this;
    std::size_t whole = static_cast<std::size_t>(n) / 64;
    int rest = n % 64;
    // A shift by whole limbs skips this block, as 64 - rest would be 64, an undefined shift.
    if (rest) {
        std::uint64_t top = limbs_.back() >> (64 - rest);
        // Runs from the top down because each limb takes bits from its lower neighbour before that
        // one is shifted.
        for (std::size_t i = limbs_.size() - 1; i > 0; --i)
            limbs_[i] = (limbs_[i] << rest) | (limbs_[i - 1] >> (64 - rest));
        limbs_[0] <<= rest;
        if (top) limbs_.push_back(top);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
    return *this;
}

bigint& bigint::operator>>=(int n) {
    std::size_t whole = static_cast<std::size_t>(n) / 64;
    // Takes in zero as well, so back() below has a limb to work on.
    if (whole >= limbs_.size()) {
        limbs_.clear();
        return *this;
    }
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
    int rest = n % 64;
    if (rest) {
        for (std::size_t i = 0; i + 1 < limbs_.size(); ++i)
            limbs_[i] = (limbs_[i] >> rest) | (limbs_[i + 1] << (64 - rest));
        limbs_.back() >>= rest;
        trim();
    }
    return *this;
}

std::uint64_t bigint::divmod(std::uint64_t d) noexcept {
    std::uint64_t rem = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        // rem < d holds on each turn, so cur / d fits in one limb.
        u128 cur = (static_cast<u128>(rem) << 64) | limbs_[i];
        limbs_[i] = static_cast<std::uint64_t>(cur / d);
        rem = static_cast<std::uint64_t>(cur % d);
    }
    trim();
    return rem;
}

int compare(const bigint& a, const bigint& b) noexcept {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
}

// Long division in base 2^64 (Knuth's algorithm D).
quotient divmod(const bigint& a, const bigint& b) {
    quotient res;
    if (compare(a, b) < 0) {
        res.r = a;
        return res;
    }
    // Past this case the divisor has at least two limbs, which vn[n - 2] below relies on.
    if (b.limbs_.size() == 1) {
        res.q = a;
        res.r = bigint(res.q.divmod(b.limbs_[0]));
        return res;
    }
    // Normalise so that the divisor's top bit is set: the trial quotient
    // digit is then at most two too large.
    int sh = clz64(b.limbs_.back());
    // Shifting both by the same amount keeps the quotient and multiplies the remainder by 2^sh.
    bigint u = a, v = b;
    u <<= sh;
    v <<= sh;
    // The dividend ends up with exactly one limb more than a, whether the shift pushed one or not.
    // With 5 limbs in a and 2 in b, un has 6 and the quotient gets 4 digits, the top one possibly
    // zero.
    if (u.limbs_.size() == a.limbs_.size()) u.limbs_.push_back(0);
    std::vector<std::uint64_t>& un = u.limbs_;
    const std::vector<std::uint64_t>& vn = v.limbs_;
    std::size_t n = vn.size(), m = un.size() - n;
    res.q.limbs_.assign(m, 0);
    std::uint64_t vtop = vn[n - 1], vnext = vn[n - 2];
    for (std::size_t j = m; j-- > 0;) {
        u128 num = (static_cast<u128>(un[j + n]) << 64) | un[j + n - 1];
        u128 qhat = num / vtop, rhat = num % vtop;
        // The first test also guards the second: the product is formed only when qhat is below
        // 2^64, so it fits in 128 bits.
        while ((qhat >> 64) != 0 || qhat * vnext > ((rhat << 64) | un[j + n - 2])) {
            --qhat;
            rhat += vtop;
            // Once rhat reaches 2^64 the second test could not hold any more, and rhat << 64 would
            // lose its top bit.
            if ((rhat >> 64) != 0) break;
        }
        std::uint64_t qd = static_cast<std::uint64_t>(qhat);
        std::uint64_t carry = 0, borrow = 0;
        for (std::size_t i = 0; i < n; ++i) {
            u128 p = static_cast<u128>(qd) * vn[i] + carry;
            carry = static_cast<std::uint64_t>(p >> 64);
            un[i + j] = subtract(un[i + j], static_cast<std::uint64_t>(p), borrow);
        }
        un[j + n] = subtract(un[j + n], carry, borrow);
        if (borrow) {
            // The trial digit was one too large: add the divisor back.
            --qd;
            std::uint64_t c = 0;
            for (std::size_t i = 0; i < n; ++i) {
                u128 s = static_cast<u128>(un[i + j]) + vn[i] + c;
                un[i + j] = static_cast<std::uint64_t>(s);
                c = static_cast<std::uint64_t>(s >> 64);
            }
            // This carry cancels the borrow left by the subtraction; the wrap-around is intended.
            un[j + n] += c;
        }
        res.q.limbs_[j] = qd;
    }
    res.q.trim();
    // The remainder sits in the low n limbs, still scaled by 2^sh until the shift below.
    un.resize(n);
    u.trim();
    u >>= sh;
    res.r = std::move(u);
    return res;
}

bigint power(std::uint64_t base, unsigned n) {
    bigint r(1);
    // Bases 0 and 1 must leave here: the loop below would divide by zero or never end. 0^0 gives
    // 1.
    if (base < 2) return base == 0 && n > 0 ? bigint() : r;
    // Multiply by the largest power of the base that fits in a limb.
    std::uint64_t big = base;
    unsigned k = 1;
    while (big <= UINT64_MAX / base) {
        big *= base;
        ++k;
    }
    // For base 5, k is 27: 5^60 takes two products by 5^27 and one by 5^6 = 15625.
    for (; n >= k; n -= k) r *= big;
    std::uint64_t rest = 1;
    for (; n > 0; --n) rest *= base;
    r *= rest;
    return r;
}

std::string bigint::to_decimal() const {
    if (limbs_.empty()) return "0";
    // The largest power of ten in a limb. A value of two limbs or more exceeds it, so the division
    // never brings t to zero and limbs_[0] exists afterwards.
    constexpr std::uint64_t chunk = 10000000000000000000ull;  // 10^19
    std::vector<std::uint64_t> parts;
    bigint t = *this;
    while (t.limbs_.size() > 1) parts.push_back(t.divmod(chunk));
    std::string s = std::to_string(t.limbs_[0]);
    for (std::size_t i = parts.size(); i-- > 0;) {
        std::string p = std::to_string(parts[i]);
        // Lower groups need their leading zeros: a remainder of 5 stands for eighteen zeros and a
        // 5. 2^64 splits into 1 and 8446744073709551616, which has all 19 digits already.
        s.append(19 - p.size(), '0');
        s += p;
    }
    return s;
}

}  // namespace eccfit
