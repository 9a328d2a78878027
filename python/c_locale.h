#pragma once
// The programs never call setlocale, so they read and write numbers in the
// C locale; a Python program may set another (a decimal comma), and the
// C library's readers would follow it. A thread that reads numbers for the
// module holds one of these meanwhile.

#include <locale.h>

namespace eccfit::python {

class c_locale_scope {
public:
    c_locale_scope() noexcept;
    ~c_locale_scope();
    c_locale_scope(const c_locale_scope&) = delete;
    c_locale_scope& operator=(const c_locale_scope&) = delete;

private:
    locale_t previous_;
};

}  // namespace eccfit::python
