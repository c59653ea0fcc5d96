// crash_where.cpp -- preloaded into the game by the start-up tests: a segmentation fault names,
// on standard error, the library its faulting instruction lies in, and then ends the process
// as it would have (status 139), so that a test can tell one library's crash from another's.
#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

static void say(const char *text) {
  ssize_t n = write(STDERR_FILENO, text, strlen(text));
  (void)n;
}

static void name_the_library(int, siginfo_t *, void *context) {
  const char *where = "a place no library holds";
#if defined(__x86_64__)
  void *pc = reinterpret_cast<void *>(static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP]);
  Dl_info info;
  if (dladdr(pc, &info) != 0 && info.dli_fname != nullptr) where = info.dli_fname;
#else
  (void)context;
#endif
  say("segmentation fault in ");
  say(where);
  say("\n");
  // The handler is gone (SA_RESETHAND): the instruction faults again, with the default action.
}

__attribute__((constructor)) static void watch_for_segmentation_faults() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = name_the_library;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigaction(SIGSEGV, &action, nullptr);
}
