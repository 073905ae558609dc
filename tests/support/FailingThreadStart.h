#ifndef NUV_TESTS_SUPPORT_FAILINGTHREADSTART_H
#define NUV_TESTS_SUPPORT_FAILINGTHREADSTART_H

// A test program built with nuv_fail_thread_starts(target) has its
// pthread_create calls, the library's included, pass through a wrapper that
// can be told to refuse them, as the system does when threads run out.

namespace nuv_test {

// The next `count` thread starts fail with EAGAIN; 0 cancels.
void FailThreadStarts(int count);

} // namespace nuv_test

#endif
