#include <eccfit/python/c_locale.h>

namespace eccfit::python {

namespace {

// Made once and never freed: every thread may be using it.
locale_t c_locale() noexcept {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

}  // namespace

// uselocale sets the calling thread's locale only; where the C locale could
// not be made (out of memory), the thread keeps what it has.
c_locale_scope::c_locale_scope() noexcept : previous_(c_locale() ? uselocale(c_locale()) : locale_t(0)) {}

c_locale_scope::~c_locale_scope() {
    if (previous_) uselocale(previous_);
}

}  // namespace eccfit::python
