#pragma once
// The coroutine library types under their C++20 names. The browser build's standard library
// still has them only in std::experimental (its compiler supports the C++20 language feature), so
// there they are brought into std; every other file says std::coroutine_handle as usual.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
